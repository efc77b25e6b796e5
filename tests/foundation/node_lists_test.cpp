/*
 * Checks the doubly linked lists from the bare linking calls up to named nodes, sorting and
 * wrap-around steps. The fixture sets up one list before each test and frees its nodes afterwards,
 * so a test that links nodes from its own stack must unlink them or reset the list before it ends.
 * Walks go from head along succ and stop at the end sentinel, whose succ is null. The sorting
 * tests compare node addresses or ids as well as names, because equal names would hide a changed
 * order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/library_fixture.h"

namespace {

class NodeLists : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        NewList(&list);
    }
    void TearDown() override {
        // The nodes are freed while the base fixture is still up, so this has to come before its
        // TearDown.
        Free_List(&list);
        LibraryTest::TearDown();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Building a std::string from a null pointer is undefined, so nameless nodes get a visible
        // placeholder.
        for (Node *n = list.head; n->succ; n = n->succ) out.push_back(n->name ? n->name : "<null>");
        return out;
    }
    List list;
};

TEST_F(NodeLists, EmptyList) {
    EXPECT_TRUE(List_Empty(&list));
    EXPECT_EQ(List_Entries(&list), 0);
    EXPECT_EQ(RemHead(&list), nullptr);
    EXPECT_EQ(RemTail(&list), nullptr);
    EXPECT_EQ(List_Entry(&list, 0), nullptr);
    Node stranger{};
    // Entry_Pos counts from 1, and a node that isn't found in the empty list still gives 1, so the
    // result alone doesn't prove membership.
    EXPECT_EQ(Entry_Pos(&list, &stranger), 1);
    Sort_List(&list);
    EXPECT_TRUE(List_Empty(&list));
}

TEST_F(NodeLists, PrimitivesKeepTheSentinelsConsistent) {
    Node a{}, b{}, c{}, d{};
    AddTail(&list, &b);
    AddHead(&list, &a);
    Insert(&list, &d, &b);           // a b d
    InsertBefore(&list, &c, &d);     // a b c d
    Node e{}, f{};
    InsertBefore(&list, &e, nullptr);  // appended
    Insert(&list, &f, nullptr);        // at the head
    std::vector<Node *> order;
    for (Node *n = list.head; n->succ; n = n->succ) order.push_back(n);
    EXPECT_EQ(order, (std::vector<Node *>{&f, &a, &b, &c, &d, &e}));
    // walking backwards ends at the list header, whose pred is null
    std::vector<Node *> back;
    for (Node *n = list.tailPred; n->pred; n = n->pred) back.push_back(n);
    EXPECT_EQ(back.size(), 6u);
    EXPECT_EQ(GetList(&c), &list);
    EXPECT_EQ(Entry_Pos(&list, &c), 4);
    // List_Entry counts from 0 where Entry_Pos counts from 1: c is fourth and has position 4,
    // while e is sixth and has index 5.
    EXPECT_EQ(List_Entry(&list, 5), &e);
    EXPECT_EQ(List_Entry(&list, 6), nullptr);
    EXPECT_EQ(List_Entry(&list, -1), nullptr);

    Remove(&c);
    EXPECT_EQ(c.succ, nullptr);
    EXPECT_EQ(c.pred, nullptr);
    EXPECT_EQ(GetList(&c), nullptr);
    EXPECT_EQ(RemHead(&list), &f);
    EXPECT_EQ(RemTail(&list), &e);
    EXPECT_EQ(List_Entries(&list), 3);
    // Nodes a, b and d are still linked and live on the stack. Resetting the list keeps the
    // Free_List in TearDown from reaching them.
    NewList(&list);  // the nodes are the test's own
}

TEST_F(NodeLists, NamedNodesAndLookup) {
    Add_Node(&list, "Menu");
    Add_Node(&list, nullptr);
    Node *third = Add_Node(&list, "palette");
    third->id = 77;
    EXPECT_EQ(Find_Name(&list, "menu"), list.head);
    // The nameless node at index 1 lies on the way, so the search has to pass a null name to reach
    // index 2.
    EXPECT_EQ(Find_Index(&list, "PALETTE"), 2);
    EXPECT_EQ(Find_Index(&list, "none"), -1);
    EXPECT_EQ(FindNodeID(&list, 77), third);
    EXPECT_EQ(Find_IndexID(&list, 77), 2);
    EXPECT_EQ(Find_IndexID(&list, 78), -1);
    EXPECT_STREQ(AddName(third, "renamed"), "renamed");
    EXPECT_EQ(AddName(third, nullptr), nullptr);
    EXPECT_EQ(third->name, nullptr);
    FreeNode(list.head);
    EXPECT_EQ(List_Entries(&list), 2);
}

TEST_F(NodeLists, InsertNodeAtPositions) {
    struct Case {
        long position;
        long index;
    };
    // Each case starts from x, y. Position 1 lands between them, 99 is past the end and appends at
    // index 2, and -5 goes to the front just as 0 does.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{99, 2}, Case{-5, 0}}) {
        Free_List(&list);
        Add_Node(&list, "x");
        Add_Node(&list, "y");
        Node *n = Insert_Node(&list, "new", c.position);
        EXPECT_EQ(Entry_Pos(&list, n) - 1, c.index) << "position " << c.position;
    }
}

TEST_F(NodeLists, NamesCompareWithFoldedLettersOnly) {
    // Folding to upper case would turn this around, since Z is 0x5A and lies below the underscore,
    // while z is 0x7A and lies above it.
    EXPECT_LT(CompareNamesZT("a_b", "aZ"), 0);  // 0x5F sorts below the folded z
    EXPECT_LT(CompareNamesZT("ab", "abc"), 0);
    EXPECT_EQ(CompareNamesZT("MENU", "menu"), 0);
    EXPECT_NE(CompareNamesZT("\xC3\x89", "\xC3\xA9"), 0);  // bytes above 127 are not folded
    for (const char *name : {"b", "a_b", "aZ", "A", "c"}) Add_Node(&list, name);
    Sort_List(&list);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "a_b", "aZ", "b", "c"}));
}

// The classic algorithm exactly as described: recursion on the left part, then
// the right part, exchanging entries by position.
void referenceSort(std::vector<Node *> &a, long lo, long hi) {
    // The pivot is held as a name pointer, not as a position, so it stays the same when the
    // exchanges below move its node.
    const char *pivot = a[(lo + hi) / 2]->name;
    long i = lo, j = hi;
    while (i <= j) {
        while (CompareNamesZT(a[i]->name, pivot) < 0 && i < hi) ++i;
        while (CompareNamesZT(a[j]->name, pivot) > 0 && j > lo) --j;
        if (i <= j) std::swap(a[i++], a[j--]);
    }
    if (lo < j) referenceSort(a, lo, j);
    if (i < hi) referenceSort(a, i, hi);
}

TEST_F(NodeLists, SortGivesTheOrderOfTheClassicQuicksortIncludingEqualNames) {
    std::mt19937 random(99);
    for (int round = 0; round < 50; ++round) {
        Free_List(&list);
        // The count is at least 1. With an empty vector referenceSort would get hi = -1 and still
        // read a[0].
        int count = 1 + random() % 300;
        for (int i = 0; i < count; ++i) {
            // few distinct names in both cases, so equal keys are common; some
            // share a long prefix so the comparison has to look past it
            std::string name(1, char((random() % 2 ? 'a' : 'A') + random() % 5));
            if (random() % 3 == 0) name = (random() % 2 ? "LongPrefix" : "longprefix") + name;
            Add_Node(&list, name.c_str());
        }
        std::vector<Node *> expected;
        for (Node *n = list.head; n->succ; n = n->succ) expected.push_back(n);
        // The reference sorts a copy of the node pointers taken before Sort_List relinks the list,
        // so both start from the same order. Quicksort isn't stable, and comparing pointers shows
        // where each of several equal names ended up.
        referenceSort(expected, 0, long(expected.size()) - 1);
        Sort_List(&list);
        std::vector<Node *> got;
        for (Node *n = list.head; n->succ; n = n->succ) got.push_back(n);
        ASSERT_EQ(got, expected) << "round " << round;
        // The forward walk never uses tailPred, so the link to the last node is checked on its
        // own.
        EXPECT_EQ(list.tailPred, got.back());
        EXPECT_EQ(List_Entries(&list), count);
    }
}

TEST_F(NodeLists, SortWithCallerComparison) {
    for (unsigned id : {5u, 3u, 9u, 1u}) Add_Node(&list, nullptr)->id = id;
    SortListZT(&list, nullptr);  // untouched
    EXPECT_EQ(list.head->id, 5u);
    // A positive result puts a behind b: for ids 5 and 9 it is 9 - 5 = 4, so 9 comes first. The
    // casts come before the subtraction because unsigned ids would wrap.
    SortListZT(&list, [](Node *a, Node *b) -> long { return long(b->id) - long(a->id); });
    std::vector<unsigned> ids;
    for (Node *n = list.head; n->succ; n = n->succ) ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<unsigned>{9, 5, 3, 1}));
}

TEST_F(NodeLists, WrapAroundNavigation) {
    Node *only = Add_Node(&list, "only");
    EXPECT_EQ(NextNodeWrap(only), only);
    EXPECT_EQ(PrevNodeWrap(only), only);
    Node *second = Add_Node(&list, "second");
    EXPECT_EQ(NextNodeWrap(second), only);
    EXPECT_EQ(PrevNodeWrap(only), second);
    EXPECT_EQ(NextNodeWrap(only), second);
}

struct Parent {
    Node node;
    List children;
};

TEST_F(NodeLists, NavigationAcrossAListOfLists) {
    List parents;
    NewList(&parents);
    Parent p[3];
    for (Parent &parent : p) {
        parent.node = Node{};
        NewList(&parent.children);
        AddTail(&parents, &parent.node);
    }
    Node c1{}, c2{}, c3{};
    AddTail(&p[1].children, &c1);
    AddTail(&p[1].children, &c2);
    AddTail(&p[2].children, &c3);
    // The calls get from a parent node to its child list by this byte offset. It is measured from
    // the start of Parent, which is also the address of node because node is the first member.
    long offset = offsetof(Parent, children);
    // after the last child of the last parent: round to the first parent (empty), then the second
    EXPECT_EQ(NextNodeListWrap(&c3, offset), &c1);
    EXPECT_EQ(NextNodeListWrap(&c1, offset), &c2);
    EXPECT_EQ(NextNodeListWrap(&c2, offset), &c3);
    // Going back from c1 passes the empty first parent and wraps to the last one, whose only child
    // is c3.
    EXPECT_EQ(PrevNodeListWrap(&c1, offset), &c3);
    EXPECT_EQ(PrevNodeListWrap(&c3, offset), &c2);
    // a single non-empty child list wraps onto itself
    Remove(&c3);
    EXPECT_EQ(NextNodeListWrap(&c2, offset), &c1);
    EXPECT_EQ(PrevNodeListWrap(&c1, offset), &c2);
}

TEST_F(NodeLists, MinNodesUseTheSameOperations) {
    MinNode a{}, b{};
    AddTail(&list, &a);
    AddHead(&list, &b);
    EXPECT_EQ(NextNodeWrap(&a), &b);
    EXPECT_EQ(GetList(&a), &list);
    EXPECT_EQ(Entry_Pos(&list, &a), 2);
    // Both nodes are on the stack, so they must leave the list before TearDown frees what is in
    // it.
    Remove(&a);
    Remove(&b);
    EXPECT_TRUE(List_Empty(&list));
}

}  // namespace
