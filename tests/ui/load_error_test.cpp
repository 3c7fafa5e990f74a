// The error text of a skin file that fails to load: in code page 936 in the launcher.
#include "loader/ui/load_error.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadError, AppendsOneEntryPerFileWithoutLineBreaks) {
    std::string errors;
    AppendLoadError(errors, "Skin\\a.bmp");
    AppendLoadError(errors, "b.bmp");
#ifdef _WIN32
    const std::string head = "\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE:";  // 读取文件: in code page 936
    const std::string tail = " \xCA\xA7\xB0\xDC! ";                 // 失败!
#else
    const std::string head = u8"读取文件:";
    const std::string tail = u8" 失败! ";
#endif
    EXPECT_EQ(errors, head + "Skin\\a.bmp" + tail + head + "b.bmp" + tail);
}

}  // namespace
