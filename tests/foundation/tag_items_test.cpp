/*
 * Walks, searches, clones and reads small tag lists built on the stack, and checks which entries a
 * caller gets to see. A walk keeps its place in a pointer owned by the caller, which NextTagItem
 * moves on, so the pointer is set again before another list is walked. Clones belong to the caller
 * and go back through FreeMemoryZT. The last test sums the same pairs through the argument form
 * and compares them with hand-worked totals.
 */
#include <gtest/gtest.h>

#include "foundation/tag_args.h"
#include "support/library_fixture.h"

namespace {

using TagItems = LibraryTest;

TEST_F(TagItems, ControlTagsAreObeyedAndNeverReturned) {
    TagItem ignore[] = {{TagIgnore, 9}, {500, 7}, {TagDone, 0}};
    TagItem *state = ignore;
    TagItem *item = NextTagItem(&state);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag, 500u);
    EXPECT_EQ(NextTagItem(&state), nullptr);
    EXPECT_EQ(NextTagItem(&state), nullptr);  // stays at the end
    EXPECT_EQ(FindTagItem(TagIgnore, ignore), nullptr);

    // The skip passes over itself and the two entries after it, so 500 and 501 stay unseen and 502
    // comes first.
    TagItem skip[] = {{TagSkip, 2}, {500, 1}, {501, 2}, {502, 3}, {TagDone, 0}};
    state = skip;
    EXPECT_EQ(NextTagItem(&state)->tag, 502u);

    TagItem *null = nullptr;
    EXPECT_EQ(NextTagItem(&null), nullptr);
    EXPECT_EQ(NextTagItem(nullptr), nullptr);
}

TEST_F(TagItems, TagMoreChainsListsAndNullEndsThem) {
    TagItem second[] = {{600, 1}, {TagDone, 0}};
    // TagMore carries the address of the next list in its data and does not come back, which makes
    // the 700 entry unreachable.
    TagItem first[] = {{500, 5}, {TagMore, reinterpret_cast<unsigned long>(second)}, {700, 0}, {TagDone, 0}};
    EXPECT_EQ(FindTagItem(600, first), &second[0]);
    EXPECT_EQ(FindTagItem(700, first), nullptr);  // after the TagMore
    EXPECT_EQ(FindTagDone(first), &second[1]);

    // The clone is flattened: {500, 5}, {600, 1} and a terminator, with no TagMore left in it.
    TagItem *copy = CloneTagItems(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0].tag, 500u);
    EXPECT_EQ(copy[1].tag, 600u);
    EXPECT_EQ(copy[2].tag, 0u);
    EXPECT_EQ(copy[2].data, 0u);
    FreeMemoryZT(copy);

    // A TagMore without an address ends the walk before any TagDone is met, so there is no
    // terminator to find.
    TagItem ended[] = {{500, 1}, {TagMore, 0}, {501, 2}, {TagDone, 0}};
    EXPECT_EQ(FindTagItem(501, ended), nullptr);
    EXPECT_EQ(FindTagDone(ended), nullptr);
    EXPECT_EQ(FindTagDone(nullptr), nullptr);
}

TEST_F(TagItems, CloneOfEmptyAndNullListsHoldsOnlyTheTerminator) {
    // The 77 shows that a clone gets a zeroed terminator rather than a copy of this one.
    TagItem empty[] = {{TagDone, 77}};
    EXPECT_EQ(FindTagDone(empty), empty);
    for (TagItem *list : {empty, static_cast<TagItem *>(nullptr)}) {
        TagItem *copy = CloneTagItems(list);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[0].tag, 0u);
        EXPECT_EQ(copy[0].data, 0u);
        FreeMemoryZT(copy);
    }
}

TEST_F(TagItems, FirstOfTwoEqualTagsIsFoundAndWalkersSeeBoth) {
    TagItem list[] = {{800, 1}, {800, 2}, {TagDone, 0}};
    EXPECT_EQ(FindTagItem(800, list)->data, 1u);
    EXPECT_EQ(GetTagDataZT(800, 9, list), 1u);
    EXPECT_EQ(GetTagDataZT(801, 9, list), 9u);
    unsigned long last = 0;
    TagItem *state = list;
    while (TagItem *item = NextTagItem(&state)) last = item->data;
    EXPECT_EQ(last, 2u);
}

// The argument form builds the array the array form sees.
unsigned long countAndSum(TagItem *tags) {
    // Weighting the tag by 1000 keeps tag and data apart in the total: the pair 4, 5 gives 4005.
    unsigned long sum = 0;
    TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) sum += item->tag * 1000 + item->data;
    return sum;
}

unsigned long countAndSum(ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, countAndSum(zt_tags)); }

TEST_F(TagItems, ArgumentFormForwardsPairsIncludingControlTags) {
    uint32_t live = env->allocCount - env->freeCount;
    EXPECT_EQ(countAndSum(TagDone), 0u);
    EXPECT_EQ(countAndSum(4UL, 5UL, 6UL, 7UL, TagDone), 4005u + 6007u);
    TagItem more[] = {{9, 1}, {TagDone, 0}};
    EXPECT_EQ(countAndSum(4UL, 5UL, TagMore, reinterpret_cast<unsigned long>(more), TagDone),
              4005u + 9001u);
    // the temporary array is freed again
    EXPECT_EQ(env->allocCount - env->freeCount, live);
}

}  // namespace
