// The skin reader on arbitrary documents: it must neither crash nor read out of bounds.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "loader/ui/interface_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    CInterfaceConfig config;
    if (ReadInterfaceDocument(config, doc)) {
        CInterfaceConfig copy(config);
        copy = config;
    }
    doc.Clear();
    return 0;
}
