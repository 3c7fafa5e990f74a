#include "tovrin/tovrin_update.h"

int ProgressPosition(double received, double total) {
    if (total <= 0) return 100;
    const double percent = received / total * 100.0;
    if (!(percent > 0)) return 0;
    if (percent >= 100) return 100;
    return static_cast<int>(percent);
}

bool IsSafeArchiveName(const std::string& name) {
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (c < 0x21 || c == 0x7F) return false;
        switch (c) {
        case '\\': case '/': case ':': case '"': case '*': case '?': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::string NextProgramModule(const std::string& folder, const std::string& name) {
    std::string program = name.substr(0, name.find(' '));
    const auto slash = program.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? program : program.substr(slash + 1);
    if (!last.empty() && last.find('.') == std::string::npos) program += ".exe";
    return folder + "\\" + program;
}
