// Prints what the launcher's skin reader makes of an InterfaceConfig.xml, one line per field, so
// that scripts/check-skin's own reader can be held against it (check_skin_test.py).
//   interface_config_dump FILE...   (each file's lines follow a line "file <name>")
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "loader/ui/interface_config.h"

namespace {

// Turns each file into a flat list of name and value lines: Dump loads and reads the document, and
// small helpers print the groups of fields that several kinds of control share. Lines carry no
// control name, so a control is known only by its place in the output, and the order of the calls
// in Dump is part of the format. Texts are written as hex bytes, which keeps line breaks, spaces
// and odd encodings from disturbing the lines.
void Text(const char* name, const std::string& value) {
    std::printf("%s ", name);
    // The unsigned type matters: a signed char 0xE9 would widen to a negative int and print as
    // ffffffe9 instead of e9. An empty text prints just its name and a space.
    for (unsigned char c : value) std::printf("%02x", c);
    std::printf("\n");
}
void Number(const char* name, long long value) { std::printf("%s %lld\n", name, value); }

void Common(const CCtrlBaseInfo& i) {
    Text("Text1", i.m_strText1);
    Text("Text2", i.m_strText2);
    Number("Shown", i.m_bShown);
    Number("Left", i.m_nLeft);
    Number("Top", i.m_nTop);
    Number("Width", i.m_nWidth);
    Number("Height", i.m_nHeight);
}
// A template because it takes label, progress and server list types alike; it needs only these six
// member names, not a common base.
template <class Info>
void Style(const Info& i) {
    Number("Red", i.m_nRed);
    Number("Green", i.m_nGreen);
    Number("Blue", i.m_nBlue);
    Number("Bold", i.m_bBold);
    Text("Face", i.m_strFontFace);
    Number("Size", i.m_nFontSize);
}
void Buttons(const CZButtonInfo& i) {
    Text("Normal", i.m_strNormalImage);
    Text("Hover", i.m_strHoverImage);
    Text("Pressed", i.m_strPressedImage);
}

void Dump(const char* path) {
    TiXmlDocument doc;
    const bool parsed = doc.LoadFile(path);
    CInterfaceConfig c;
    // The reader runs only on a document that loaded, so parsed 1 with read 0 means that the XML
    // loaded but the reader refused it.
    const bool read = parsed && ReadInterfaceDocument(c, doc);
    Number("parsed", parsed);
    Number("read", read);
    if (!read) return;
    Text("Path", c.m_strSkinFolder);
    Text("Picture", c.m_strBackgroundImage);
    Text("Mask", c.m_strMaskImage);
    Number("UpdateWithoutClick", c.m_bUpdateWithoutClick);
    for (const CZColorStaticInfo* i : {&c.m_infoProgressInfo, &c.m_infoNowVersion, &c.m_infoNewVersion}) {
        Common(*i);
        Style(*i);
    }
    for (const CZProgressInfo* i : {&c.m_infoNowProgress, &c.m_infoTotalProgress}) {
        Common(*i);
        Text("Bar", i->m_strBarImage);
        Number("DefaultStyle", i->m_bDefaultStyle);
        Style(*i);
    }
    const CZStartButtonInfo& s = c.m_infoStartGame;
    Common(s);
    Text("ReadyNormal", s.m_strReadyNormalImage);
    Text("ReadyHover", s.m_strReadyHoverImage);
    Text("ReadyPressed", s.m_strReadyPressedImage);
    Text("NotReadyNormal", s.m_strNotReadyNormalImage);
    Text("NotReadyHover", s.m_strNotReadyHoverImage);
    Text("NotReadyPressed", s.m_strNotReadyPressedImage);
    Text("Busy", s.m_strBusyImage);
    for (const CZButtonInfo* i : {&c.m_infoGameConfig, &c.m_infoMinimize, &c.m_infoColse, &c.m_infoQuitGame}) {
        Common(*i);
        Buttons(*i);
    }
    for (const CZWebLinkButtonInfo* i :
         {&c.m_infoHomepage, &c.m_infoGameFeature, &c.m_infoGameScreenshot, &c.m_infoOriginalPainting,
          &c.m_infoDownloadCenter, &c.m_infoMovie, &c.m_infoFAQ, &c.m_infoGameBBS, &c.m_infoRankingList,
          &c.m_infoPathDownload, &c.m_infoRegisterAccount, &c.m_infoPlayerManual, &c.m_infoPointPay,
          &c.m_infoReserved_1, &c.m_infoReserved_2, &c.m_infoReserved_3}) {
        Common(*i);
        Buttons(*i);
        Text("URL", i->m_strURL);
    }
    for (const CExplorerInfo* i : {&c.m_infoBrowser1029, &c.m_infoBrowser1028, &c.m_infoBrowser1030}) {
        Common(*i);
        Text("URL", i->m_strURL);
    }
    Common(c.m_infoServerList);
    Style(c.m_infoServerList);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::printf("file %s\n", argv[i]);
        Dump(argv[i]);
    }
    // A file that fails to load or read still leaves the exit code 0; only its own lines tell.
    // Code 2 means no file was named.
    return argc > 1 ? 0 : 2;
}
