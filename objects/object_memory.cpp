// Memory of the object layer: every class takes zeroed blocks of the memory
// manager, so objects count in its statistics like the records they wrap.
#include <new>

#include "zt_objects.h"

namespace {

void *objectBlock(size_t size) {
    void *memory = AllocMemoryZT(static_cast<unsigned long>(size ? size : 1), ZTMEM_Clear);
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace

#define ZTC_DEFINE_MEMORY(Class)                                                  \
    void *Class::operator new(size_t size) { return objectBlock(size); }          \
    void *Class::operator new[](size_t size) { return objectBlock(size); }        \
    void Class::operator delete(void *memory) noexcept { if (memory) FreeMemoryZT(memory); } \
    void Class::operator delete[](void *memory) noexcept { if (memory) FreeMemoryZT(memory); }

ZTC_DEFINE_MEMORY(ztcString)
ZTC_DEFINE_MEMORY(ztcMinNode)
ZTC_DEFINE_MEMORY(ztcNode)
ZTC_DEFINE_MEMORY(ztcList)
ZTC_DEFINE_MEMORY(ztcApplication)
ZTC_DEFINE_MEMORY(ztcPalette)
ZTC_DEFINE_MEMORY(ztcGadget)
ZTC_DEFINE_MEMORY(ztcJob)
ZTC_DEFINE_MEMORY(ztcEvent)
ZTC_DEFINE_MEMORY(ztcThread)
