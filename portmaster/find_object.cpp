// _dl_find_object for the aarch64 handheld program, so that it runs on glibc
// 2.34. The exception unwinder of Debian 12's static libgcc finds a code
// address's unwind table with _dl_find_object, which glibc has from 2.35 on;
// linked into the program, this one answers it with dl_iterate_phdr (glibc
// 2.2.4), as libgcc's unwinder itself did before. Only the fields the
// unwinder reads are filled: the object's mapping and its PT_GNU_EH_FRAME.
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>

namespace {

struct Search {
    uintptr_t address;
    dl_find_object *result;
};

// dl_iterate_phdr's callback: 1, with the result filled, for the object
// whose loaded segments hold the address.
int search_object(dl_phdr_info *object, size_t, void *data)
{
    Search *search = static_cast<Search *>(data);
    uintptr_t start = UINTPTR_MAX;
    uintptr_t end = 0;
    bool holds_address = false;
    const ElfW(Phdr) *unwind_table = NULL;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = object->dlpi_phdr[i];
        uintptr_t first = object->dlpi_addr + segment.p_vaddr;
        uintptr_t last = first + segment.p_memsz;
        if (segment.p_type == PT_LOAD) {
            start = first < start ? first : start;
            end = last > end ? last : end;
            holds_address = holds_address || (search->address >= first && search->address < last);
        } else if (segment.p_type == PT_GNU_EH_FRAME) {
            unwind_table = &segment;
        }
    }
    if (!holds_address) {
        return 0;
    }
    std::memset(search->result, 0, sizeof *search->result);
    search->result->dlfo_map_start = reinterpret_cast<void *>(start);
    search->result->dlfo_map_end = reinterpret_cast<void *>(end);
    if (unwind_table != NULL) {
        search->result->dlfo_eh_frame =
            reinterpret_cast<void *>(object->dlpi_addr + unwind_table->p_vaddr);
    }
    return 1;
}

} // namespace

// 0 with the object found, -1 where no loaded object holds the address.
extern "C" int _dl_find_object(void *address, dl_find_object *result)
{
    Search search = {reinterpret_cast<uintptr_t>(address), result};
    return dl_iterate_phdr(search_object, &search) == 1 ? 0 : -1;
}
