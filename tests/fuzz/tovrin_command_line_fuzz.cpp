// The self-updater's command line. Any text: the five fields and the rest they leave put the text
// back together, no field holds a ":", and the port is the number at the start of the rest. Fields
// without ":" or blanks: the launcher's builder and the reader give them back unchanged.
//
// Input: a mode byte; even: the command line itself; odd: five texts (a length byte and its
// bytes each) and four bytes of port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "loader/core/version_reply.h"
#include "tests/fuzz/fuzz_ref.h"
#include "tovrin/tovrin_command_line.h"

namespace {

int32_t RefLeadingInt(const std::string& text) {
    const std::string t = text.substr(0, text.find('\0'));
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

std::string FieldText(InputCursor& in) {
    std::string text = in.Bytes(in.Byte());
    std::string out;
    for (char c : text)
        if (c != ':' && c != ' ') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    const uint8_t mode = in.Byte();
    TovrinCommandLine line;
    if (mode % 2 == 0) {
        const std::string text = in.Bytes(in.size);
        line.Read(text);
        const auto blank = text.find(' ');
        const std::string r = blank == std::string::npos ? text : text.substr(blank + 1);
        const std::string* fields[] = {&line.m_strVersion, &line.m_strPackage, &line.m_strServer,
                                       &line.m_strUser, &line.m_strPassword};
        std::string joined, rest = r;
        for (const std::string* f : fields) {
            Check(f->find(':') == std::string::npos);
            if (rest.find(':') == std::string::npos) {
                Check(*f == rest);  // no ":" left: this field and every later one are the rest
                continue;
            }
            Check(rest.compare(0, f->size() + 1, *f + ":") == 0);
            joined += *f + ":";
            rest.erase(0, f->size() + 1);
        }
        Check(joined + rest == r);
        Check(line.m_nPort == RefLeadingInt(rest) && line.Port() == uint16_t(line.m_nPort & 0xFFFF));
        return 0;
    }
    SelfUpdateReply reply;
    reply.version = FieldText(in);
    reply.archive = FieldText(in);
    reply.server = FieldText(in);
    reply.user = FieldText(in);
    reply.password = FieldText(in);
    const std::string port = in.Bytes(4) + std::string(4, '\0');
    reply.port = Word(reinterpret_cast<const uint8_t*>(port.data()));
    line.Read(BuildTovrinCommandLine(reply));
    Check(line.m_strVersion == reply.version && line.m_strPackage == reply.archive &&
          line.m_strServer == reply.server && line.m_strUser == reply.user &&
          line.m_strPassword == reply.password && line.m_nPort == reply.port);
    return 0;
}
