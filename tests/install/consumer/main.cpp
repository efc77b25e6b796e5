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
    // The resource put into a module by zt_add_module_resources reads back.
    void *module = BeginResourceAccessZT(RESOURCE_MODULE);
    bool resources = module && NumResourceIDZT(module, "PiPL") == 1;
    EndResourceAccessZT(module);
    std::printf("ztlib %s, sorted: %s, library texts: %s, module resources: %s\n", GetVersionZT(),
                sorted ? "yes" : "no", texts ? "yes" : "no", resources ? "yes" : "no");
    CleanUpZT();
    return sorted && texts && resources ? 0 : 1;
}
