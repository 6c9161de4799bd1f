#include "job.h"

#include <algorithm>

namespace assetgen {

namespace {
// Function-local static: registrars in other translation units may run before any global here.
std::vector<Generator>& registry() {
    static std::vector<Generator> generators;
    return generators;
}
} // namespace

Registrar::Registrar(std::string group, JobListFactory make) {
    registry().push_back({.group = std::move(group), .make = make});
}

std::vector<Generator> registeredGenerators() {
    auto list = registry();
    std::stable_sort(list.begin(), list.end(),
                     [](const Generator& a, const Generator& b) { return a.group < b.group; });
    return list;
}

} // namespace assetgen
