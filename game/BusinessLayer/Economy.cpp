/*
 * Derives a currency's icon path and name key from its id.
 */
#include "BusinessLayer/Economy.h"

#include "Utils/files.h"

std::string Economy::imageFile() const {
    return std::string(filesPath::interface) + "e_" + id_ + ".png";
}

std::string Economy::titleKey(int64_t n) const {
    // Only n above 1 adds the "s", so 0 and negative counts use the singular key.
    return "e_" + id_ + (n > 1 ? "s" : "");
}

std::string Economy::title(int64_t n,
                           const std::function<std::string(const std::string&)>& localizeText) const {
    const std::string key = titleKey(n);
    return localizeText ? localizeText(key) : key;
}
