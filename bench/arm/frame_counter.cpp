// A QEMU TCG plugin (qemu-arm -plugin) that counts the guest instructions each
// thread executes, and splits the count of the thread that calls the function
// at a given address into segments at each call: with the address of
// platform_present_frame (or of SDL_Flip), one segment per presented frame.
//   split=0xADDRESS  the function whose entries end the segments
//   out=FILE         written at exit: "thread T INSTRUCTIONS" per thread, then
//                    "segment N INSTRUCTIONS" of the splitting thread, from the
//                    start to the first entry, between entries, and from the
//                    last entry to the exit
// Counts are taken per translated block as it starts, with the instructions
// of a block before the function's entry left to the segment they belong to.
extern "C" {
#include <qemu-plugin.h>
}

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned max_threads = 64;

struct Thread {
    uint64_t instructions = 0;
    std::vector<uint64_t> splits; // instruction count at each entry
};

std::vector<Thread> threads(max_threads);
uint64_t split_address = 0;
std::string out_path;

Thread &thread(unsigned vcpu)
{
    if (vcpu >= max_threads) {
        std::fprintf(stderr, "frame_counter: more than %u threads\n", max_threads);
        std::abort();
    }
    return threads[vcpu];
}

void block_starts(unsigned vcpu, void *block_instructions)
{
    thread(vcpu).instructions += reinterpret_cast<uintptr_t>(block_instructions);
}

// Runs before the entry instruction; its block was counted whole when it
// started, so the instructions from the entry to the block's end come off.
void entry_reached(unsigned vcpu, void *instructions_from_entry)
{
    Thread &t = thread(vcpu);
    t.splits.push_back(t.instructions - reinterpret_cast<uintptr_t>(instructions_from_entry));
}

void block_translated(qemu_plugin_id_t, struct qemu_plugin_tb *block)
{
    size_t count = qemu_plugin_tb_n_insns(block);
    qemu_plugin_register_vcpu_tb_exec_cb(block, block_starts, QEMU_PLUGIN_CB_NO_REGS,
                                         reinterpret_cast<void *>(count));
    for (size_t i = 0; i < count; ++i) {
        struct qemu_plugin_insn *instruction = qemu_plugin_tb_get_insn(block, i);
        if (qemu_plugin_insn_vaddr(instruction) == split_address)
            qemu_plugin_register_vcpu_insn_exec_cb(instruction, entry_reached,
                                                   QEMU_PLUGIN_CB_NO_REGS,
                                                   reinterpret_cast<void *>(count - i));
    }
}

void write_counts(qemu_plugin_id_t, void *)
{
    FILE *out = std::fopen(out_path.c_str(), "w");
    if (out == nullptr) {
        std::perror(out_path.c_str());
        return;
    }
    for (unsigned vcpu = 0; vcpu < max_threads; ++vcpu) {
        if (threads[vcpu].instructions != 0)
            std::fprintf(out, "thread %u %" PRIu64 "\n", vcpu, threads[vcpu].instructions);
    }
    for (const Thread &t : threads) {
        if (t.splits.empty())
            continue;
        uint64_t previous = 0;
        size_t segment = 0;
        for (uint64_t split : t.splits) {
            std::fprintf(out, "segment %zu %" PRIu64 "\n", segment++, split - previous);
            previous = split;
        }
        std::fprintf(out, "segment %zu %" PRIu64 "\n", segment, t.instructions - previous);
    }
    std::fclose(out);
}

} // namespace

extern "C" {

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *, int argc,
                                           char **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "split=", 6) == 0)
            split_address = std::strtoull(argv[i] + 6, nullptr, 0);
        else if (std::strncmp(argv[i], "out=", 4) == 0)
            out_path = argv[i] + 4;
    }
    if (split_address == 0 || out_path.empty()) {
        std::fprintf(stderr, "frame_counter: give split=0xADDRESS and out=FILE\n");
        return 1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, write_counts, nullptr);
    return 0;
}
}
