/*
 * Turns byte counts into a bar position and vets the texts that name an archive, a program or a
 * key; the program search looks at the disk only through the caller's isFile.
 */
#include "tovrin/tovrin_update.h"

#include "loader/core/outside_text.h"

int ProgressPosition(double received, double total) {
    if (total <= 0) return 100;
    const double percent = received / total * 100.0;
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the cast.
    if (!(percent > 0)) return 0;
    if (percent >= 100) return 100;
    return static_cast<int>(percent);
}

bool IsSafeArchiveName(const std::string& name) {
    return IsSafeFileName(name) && name.find(' ') == std::string::npos;
}

std::string NextProgramModule(const std::string& folder, const std::string& name,
                              const std::function<bool(const std::string&)>& isFile) {
    auto module = [&](std::string program) {
        const auto slash = program.find_last_of("\\/");
        // Only the last path part decides about ".exe": "v1.2\run" still gets it, "run.com" does
        // not.
        const auto last = slash == std::string::npos ? 0 : slash + 1;
        if (last < program.size() && program.find('.', last) == std::string::npos)
            program += ".exe";
        return folder + "\\" + program;
    };
    // For "run me.exe -x" the candidates are "run.exe", then "run me.exe".
    for (auto blank = name.find(' '); blank != std::string::npos;
         blank = name.find(' ', blank + 1)) {
        const std::string candidate = module(name.substr(0, blank));
        if (isFile(candidate)) return candidate;
    }
    return module(name);
}

UpdateKeySetting ReadUpdateKeySetting(const std::string& value, MinisignPublicKey& key) {
    if (value.empty()) return UpdateKeySetting::None;
    const std::optional<MinisignPublicKey> read = ReadMinisignPublicKey(value);
    if (!read) return UpdateKeySetting::Unreadable;
    key = *read;
    return UpdateKeySetting::Key;
}
