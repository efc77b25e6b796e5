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
    std::printf("ztlib %s, sorted: %s\n", GetVersionZT(), sorted ? "yes" : "no");
    CleanUpZT();
    return sorted ? 0 : 1;
}
