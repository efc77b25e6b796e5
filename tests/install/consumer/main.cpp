#include <ztlib.h>

#include <cstdio>
#include <cstring>

int main() {
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    if (!env) return 1;
    List list;
    NewList(&list);
    Add_Node(&list, "beta");
    Add_Node(&list, "Alpha");
    Sort_List(&list);
    bool sorted = std::strcmp(list.head->name, "Alpha") == 0;
    Free_List(&list);
    // The installed library finds its own string file in the installed data folder.
    bool texts = std::strcmp(GetStringZT(500000), "OK") == 0;
    std::printf("ztlib %s, sorted: %s, library texts: %s\n", GetVersionZT(), sorted ? "yes" : "no",
                texts ? "yes" : "no");
    CleanUpZT();
    return sorted && texts ? 0 : 1;
}
