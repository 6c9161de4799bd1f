// The flags every fuzz target runs with, placed before the command line's own so that those win
// (libFuzzer reads its flags after this hook, and a later flag replaces an earlier one):
//   -entropic=0       the entropic schedule spends most runs on a handful of inputs; without it the
//                     start-up targets run about five times as many inputs a second.
//   -max_len=262144   room for the deeply nested documents that reach the loaders' depth limit (a
//                     4 KB limit stops about 2,000 levels short of where a stack could run out).
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> defaults = {"-entropic=0", "-max_len=262144"};
    static std::vector<char*> args;
    args.clear();
    args.push_back((*argv)[0]);
    for (auto& flag : defaults)
        args.push_back(flag.data());
    for (int i = 1; i < *argc; ++i)
        args.push_back((*argv)[i]);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
