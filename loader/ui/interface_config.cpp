/*
 * Fills a CInterfaceConfig by walking parsed XML with a cursor. Load parses the file;
 * ReadInterfaceDocument steps through three header elements and then through pairs, of which each
 * entry's Read takes the common element and the kind element after it. Attributes hands out values
 * in sequence, so the order of the calls in each && chain is the file format itself. Reading stops
 * at the first gap, and whatever was stored before it stays in the object.
 */
#include "loader/ui/interface_config.h"

#include <tinyxml.h>

#include <sstream>

#include "loader/ui/distribute_id.h"

// Other spellings, such as "True" or " 1", count as false.
bool TextToBool(std::string text) { return text == "true" || text == "TRUE" || text == "1"; }

int32_t TextToInt(std::string text) {
    std::istringstream in(text);
    int32_t value = 0;
    // Text after the number is ignored, so "12px" gives 12.
    if (!(in >> value)) return 0;
    return value;
}

uint32_t TextToUInt(std::string text) {
    std::istringstream in(text);
    uint32_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

// A negative part has already wrapped when it gets here: "-1" arrives as 4294967295 and ends as
// 255, not 0.
uint32_t ClampColourPart(uint32_t part) { return part > 255 ? 255 : part; }

namespace {

// The attributes of one element, handed out by position.
class Attributes {
public:
    // A null element behaves like one without attributes: the first read fails. Callers can
    // therefore pass a missing sibling straight in.
    explicit Attributes(const TiXmlElement* element)
        : m_next(element ? element->FirstAttribute() : nullptr) {}

    // Each success moves on to the next attribute; when none is left, out keeps its value.
    bool Text(std::string& out) {
        if (!m_next) return false;
        out = m_next->Value();
        m_next = m_next->Next();
        return true;
    }
    bool Bool(bool& out) { return Convert(out, TextToBool); }
    bool Int(int32_t& out) { return Convert(out, TextToInt); }
    bool UInt(uint32_t& out) { return Convert(out, TextToUInt); }

private:
    // Only a missing attribute is a failure. Text that does not convert still counts as read and
    // stores the converter's fallback, for example 0 for "abc" as a number.
    template <class T, class F>
    bool Convert(T& out, F convert) {
        std::string text;
        if (!Text(text)) return false;
        out = convert(text);
        return true;
    }
    const TiXmlAttribute* m_next;
};

// The element after the common element, if it has attributes.
const TiXmlElement* KindElement(const TiXmlElement* common) {
    // common must not be null; the Read methods make sure of that by calling ReadCommon first.
    const TiXmlElement* kind = common->NextSiblingElement();
    return kind && kind->FirstAttribute() ? kind : nullptr;
}

// The label's six style fields; the list box has the same ones without sharing the class.
template <class Info>
bool ReadStyle(Attributes& a, Info& info) {
    // The chain stops at the first missing attribute, so the fields after it keep their earlier
    // values.
    return a.UInt(info.m_nRed) && a.UInt(info.m_nGreen) && a.UInt(info.m_nBlue) &&
           a.Bool(info.m_bBold) && a.Text(info.m_strFontFace) && a.UInt(info.m_nFontSize);
}

// LabelStyle in the skin plan keeps only the low byte of each part, so an unclamped 256 would come
// out as 0 instead of full intensity.
template <class Info>
void ClampColour(Info& info) {
    info.m_nRed = ClampColourPart(info.m_nRed);
    info.m_nGreen = ClampColourPart(info.m_nGreen);
    info.m_nBlue = ClampColourPart(info.m_nBlue);
}

// The style fields, with the colour clamped once they are all read.
template <class Info>
bool ReadClampedStyle(Attributes& a, Info& info) {
    if (!ReadStyle(a, info)) return false;
    ClampColour(info);
    return true;
}

// Reads the element after the common one with `read`; false when there is none.
template <class ReadFn>
bool ReadKind(const TiXmlElement* common, ReadFn read) {
    const TiXmlElement* kind = KindElement(common);
    if (!kind) return false;
    Attributes a(kind);
    return read(a);
}

}  // namespace

bool CCtrlBaseInfo::ReadCommon(const TiXmlElement* element) {
    if (!element || !element->FirstAttribute()) return false;
    Attributes a(element);
    return a.Text(m_strText1) && a.Text(m_strText2) && a.Bool(m_bShown) && a.Int(m_nLeft) &&
           a.Int(m_nTop) && a.Int(m_nWidth) && a.Int(m_nHeight);
}

bool CCtrlBaseInfo::Read(const TiXmlElement* element) { return ReadCommon(element); }

bool CZColorStaticInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        return ReadClampedStyle(a, *this);
    });
}

bool CZListBoxInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        return ReadClampedStyle(a, *this);
    });
}

bool CZProgressInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        // The bar's own two attributes precede the style fields, so they must be taken from the
        // cursor first.
        return a.Text(m_strBarImage) && a.Bool(m_bDefaultStyle) && ReadClampedStyle(a, *this);
    });
}

bool CZButtonInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        return a.Text(m_strNormalImage) && a.Text(m_strHoverImage) && a.Text(m_strPressedImage);
    });
}

bool CZWebLinkButtonInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        // The three images are read here rather than through CZButtonInfo::Read, because the
        // address is the fourth attribute of the same element and needs the same cursor.
        return a.Text(m_strNormalImage) && a.Text(m_strHoverImage) && a.Text(m_strPressedImage) &&
               a.Text(m_strURL);
    });
}

bool CZStartButtonInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        // All seven attributes must exist, though an empty value is accepted.
        return a.Text(m_strReadyNormalImage) && a.Text(m_strReadyHoverImage) &&
               a.Text(m_strReadyPressedImage) && a.Text(m_strNotReadyNormalImage) &&
               a.Text(m_strNotReadyHoverImage) && a.Text(m_strNotReadyPressedImage) &&
               a.Text(m_strBusyImage);
    });
}

bool CExplorerInfo::Read(const TiXmlElement* element) {
    return ReadCommon(element) && ReadKind(element, [this](Attributes& a) {
        return a.Text(m_strURL);
    });
}

bool ReadInterfaceDocument(CInterfaceConfig& c, const TiXmlDocument& doc) {
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root) return false;

    const TiXmlElement* e = root->FirstChildElement();
    Attributes folder(e);
    // When e is null this fails and returns, so the step to the next sibling below never uses a
    // null pointer.
    if (!folder.Text(c.m_strSkinFolder)) return false;

    e = e->NextSiblingElement();
    Attributes images(e);
    if (!images.Text(c.m_strBackgroundImage) || !images.Text(c.m_strMaskImage)) return false;

    e = e->NextSiblingElement();
    Attributes flags(e);
    if (!flags.Bool(c.m_bUpdateWithoutClick)) return false;

    // File order: the browser panes come as 1029, 1028, 1030.
    CCtrlBaseInfo* const entries[] = {
        &c.m_infoProgressInfo,     &c.m_infoNowVersion,     &c.m_infoNewVersion,
        &c.m_infoNowProgress,      &c.m_infoTotalProgress,  &c.m_infoStartGame,
        &c.m_infoGameConfig,       &c.m_infoMinimize,       &c.m_infoColse,
        &c.m_infoQuitGame,         &c.m_infoHomepage,       &c.m_infoGameFeature,
        &c.m_infoGameScreenshot,   &c.m_infoOriginalPainting, &c.m_infoDownloadCenter,
        &c.m_infoMovie,            &c.m_infoFAQ,            &c.m_infoGameBBS,
        &c.m_infoRankingList,      &c.m_infoPathDownload,   &c.m_infoRegisterAccount,
        &c.m_infoPlayerManual,     &c.m_infoPointPay,       &c.m_infoReserved_1,
        &c.m_infoReserved_2,       &c.m_infoReserved_3,     &c.m_infoBrowser1029,
        &c.m_infoBrowser1028,      &c.m_infoBrowser1030,    &c.m_infoServerList,
    };
    // Each entry takes two sibling elements, so the table covers 60 elements after the three of
    // the header. Moving an entry in the table changes which elements it and its neighbours read.
    static_assert(sizeof(entries) / sizeof(entries[0]) == 30, "30 entries");
    for (CCtrlBaseInfo* entry : entries) {
        // e is the last element consumed: the flags element at first, then the previous entry's
        // kind element.
        const TiXmlElement* common = e->NextSiblingElement();
        if (!entry->Read(common)) return false;
        // Not null: each class in the table returns true from Read only after finding this
        // element.
        e = common->NextSiblingElement();  // the kind element, which Read has used
    }
    return true;
}

bool CInterfaceConfig::Load(std::string fileName, std::string folder) {
    bool result = false;
    {
        TiXmlDocument doc;
        if (doc.LoadFile((folder + fileName).c_str())) result = ReadInterfaceDocument(*this, doc);
        doc.Clear();
    }
    // Runs even when the document failed to load or was read only in part; an address without the
    // key is left as it is.
    ApplyDistributeID(folder);
    m_bLoaded = result;
    return result;
}

// Every successful call inserts another copy in front of the earlier one, so call it once per
// freshly read address.
bool CInterfaceConfig::ApplyDistributeID(std::string folder) {
    std::string bytes;
    if (!ReadDistributeIDBytes(folder + "DistributeID.dat", bytes)) return false;
    return InsertDistributeID(m_infoRegisterAccount.m_strURL, DistributeIDFromBytes(bytes));
}
