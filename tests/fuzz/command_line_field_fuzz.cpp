// The self-update fields. The field rule against a reference made of the bytes it may not hold;
// the whole reply's check against a reference of its own (version, archive name, required
// fields); and every reply the launcher would accept goes through the updater's command line
// unchanged: no field moves into another, whatever bytes it holds.
//
// Input: five texts (a length byte and its bytes each), four bytes of port, then one byte that
// says which field may be empty (bit 0: the rule's `required`).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "loader/core/outside_text.h"
#include "loader/core/version_reply.h"
#include "tests/fuzz/fuzz_ref.h"
#include "tovrin/tovrin_command_line.h"
#include "tovrin/tovrin_update.h"

namespace {

bool RefField(const std::string& text, bool required) {
    if (required && text.empty()) return false;
    // The colon joins the fields, the blank ends the program's name, control bytes end lines.
    std::string forbidden = ": \x7f";
    for (int c = 0; c < 0x20; ++c) forbidden += static_cast<char>(c);
    return text.find_first_of(forbidden) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    SelfUpdateReply reply;
    reply.version = in.Bytes(in.Byte());
    reply.archive = in.Bytes(in.Byte());
    reply.server = in.Bytes(in.Byte());
    reply.user = in.Bytes(in.Byte());
    reply.password = in.Bytes(in.Byte());
    const std::string port = in.Bytes(4) + std::string(4, '\0');
    reply.port = Word(reinterpret_cast<const uint8_t*>(port.data()));
    const bool required = in.Byte() & 1;

    for (const std::string* f : {&reply.version, &reply.archive, &reply.server, &reply.user,
                                 &reply.password})
        Check(IsCommandLineField(*f, required) == RefField(*f, required));

    const bool usable = IsVersionText(reply.version) && IsSafeFileName(reply.archive) &&
                        RefField(reply.archive, true) && RefField(reply.server, true) &&
                        RefField(reply.user, false) && RefField(reply.password, false);
    Check(SelfUpdateReplyUsable(reply) == usable);
    if (!usable) return 0;
    // What the updater reads is what the launcher meant, and the archive passes its own check.
    TovrinCommandLine line;
    line.Read(BuildTovrinCommandLine(reply));
    Check(line.m_strVersion == reply.version && line.m_strPackage == reply.archive &&
          line.m_strServer == reply.server && line.m_strUser == reply.user &&
          line.m_strPassword == reply.password && line.m_nPort == reply.port);
    Check(IsSafeArchiveName(line.m_strPackage));
    return 0;
}
