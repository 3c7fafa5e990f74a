// The skin reader on any document, against a reference that finds every element by its index
// among the root's child elements (the reader walks siblings): the result, and every field of
// the entries read whole, must agree; a copy must equal what it was copied from.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader/ui/interface_config.h"

namespace {

using Attrs = std::vector<std::string>;

// Kind-element attribute counts of the 30 file entries, in file order.
size_t KindCount(int entry) {
    // Entries count from 1 and the bounds rise, so each line takes only what the one before left
    // over; entry 30 falls through to the last return. A count must cover the highest index
    // CheckKind reads: entries 4 and 5 hold two attributes of their own and six of style, hence 8.
    if (entry <= 3) return 6;
    if (entry <= 5) return 8;
    if (entry == 6) return 7;
    if (entry <= 10) return 3;
    if (entry <= 26) return 4;
    if (entry <= 29) return 1;
    return 6;
}

// Aborting ends the process, which libFuzzer reports as a crash together with the input that led
// to it.
void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t Colour(const std::string& text) { return ClampColourPart(TextToUInt(text)); }

// Indexes a[0] to a[6] without a bounds test, so the caller must first know that the element has
// seven attributes. Further attributes are ignored.
void CheckBase(const CCtrlBaseInfo& b, const Attrs& a) {
    Check(b.m_strText1 == a[0] && b.m_strText2 == a[1] && b.m_bShown == TextToBool(a[2]) &&
          b.m_nLeft == TextToInt(a[3]) && b.m_nTop == TextToInt(a[4]) &&
          b.m_nWidth == TextToInt(a[5]) && b.m_nHeight == TextToInt(a[6]));
}

// A template, so that one comparison serves the different info types by their common member names.
// The six style attributes start at `at`: 0 where they stand alone, 2 after a progress bar's image
// and style flag, which then reads k[2] to k[7].
template <class Info>
void CheckStyle(const Info& i, const Attrs& k, size_t at) {
    Check(i.m_nRed == Colour(k[at]) && i.m_nGreen == Colour(k[at + 1]) &&
          i.m_nBlue == Colour(k[at + 2]) && i.m_bBold == TextToBool(k[at + 3]) &&
          i.GetFontFace() == k[at + 4] && i.m_nFontSize == TextToUInt(k[at + 5]));
}

// The entries in file order (the browser panes come as 1029, 1028, 1030).
std::vector<const CCtrlBaseInfo*> FileOrder(const CInterfaceConfig& c) {
    // Entry n sits at position n - 1. The pointers lead into c and are valid only while it lives.
    return {&c.m_infoProgressInfo,   &c.m_infoNowVersion,       &c.m_infoNewVersion,
            &c.m_infoNowProgress,    &c.m_infoTotalProgress,    &c.m_infoStartGame,
            &c.m_infoGameConfig,     &c.m_infoMinimize,         &c.m_infoColse,
            &c.m_infoQuitGame,       &c.m_infoHomepage,         &c.m_infoGameFeature,
            &c.m_infoGameScreenshot, &c.m_infoOriginalPainting, &c.m_infoDownloadCenter,
            &c.m_infoMovie,          &c.m_infoFAQ,              &c.m_infoGameBBS,
            &c.m_infoRankingList,    &c.m_infoPathDownload,     &c.m_infoRegisterAccount,
            &c.m_infoPlayerManual,   &c.m_infoPointPay,         &c.m_infoReserved_1,
            &c.m_infoReserved_2,     &c.m_infoReserved_3,       &c.m_infoBrowser1029,
            &c.m_infoBrowser1028,    &c.m_infoBrowser1030,      &c.m_infoServerList};
}

// The entry number alone picks the type for the unchecked downcasts, so these ranges must stay in
// step with FileOrder and KindCount.
void CheckKind(int entry, const CCtrlBaseInfo* info, const Attrs& k) {
    if (entry <= 3 || entry == 30) {
        if (entry == 30) CheckStyle(*static_cast<const CZListBoxInfo*>(info), k, 0);
        else CheckStyle(*static_cast<const CZColorStaticInfo*>(info), k, 0);
    } else if (entry <= 5) {
        const auto* p = static_cast<const CZProgressInfo*>(info);
        Check(p->GetBarImage() == k[0] && p->m_bDefaultStyle == TextToBool(k[1]));
        CheckStyle(*p, k, 2);
    } else if (entry == 6) {
        const auto* s = static_cast<const CZStartButtonInfo*>(info);
        Check(s->GetReadyNormalImage() == k[0] && s->GetReadyHoverImage() == k[1] &&
              s->GetReadyPressedImage() == k[2] && s->GetNotReadyNormalImage() == k[3] &&
              s->GetNotReadyHoverImage() == k[4] && s->GetNotReadyPressedImage() == k[5] &&
              s->GetBusyImage() == k[6]);
    } else if (entry <= 26) {
        const auto* b = static_cast<const CZButtonInfo*>(info);
        Check(b->GetNormalImage() == k[0] && b->GetHoverImage() == k[1] &&
              b->GetPressedImage() == k[2]);
        // Entries 7 to 10 are sure of only three attributes, so k[3] may be read only from entry
        // 11 on.
        if (entry >= 11) Check(static_cast<const CZWebLinkButtonInfo*>(info)->GetURL() == k[3]);
    } else {
        Check(static_cast<const CExplorerInfo*>(info)->GetURL() == k[0]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    // Parsing stops at the first zero byte. A parse error is not looked at: the reader and the
    // reference both work on whatever tree came out.
    doc.Parse(text.c_str());
    CInterfaceConfig config;
    const bool loaded = ReadInterfaceDocument(config, doc);

    // The reference: the attribute texts of the root's child elements, by index.
    std::vector<Attrs> elements;
    if (const TiXmlElement* root = doc.FirstChildElement()) {
        for (const TiXmlNode* n = root->FirstChild(); n; n = n->NextSibling()) {
            const TiXmlElement* e = n->ToElement();
            // Comments and text between the elements take no index.
            if (!e) continue;
            Attrs attrs;
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                attrs.push_back(a->Value());
            elements.push_back(attrs);
        }
    }
    // The index is tested first, so a document that ends early gives false instead of a read past
    // the end.
    auto has = [&](size_t index, size_t count) {
        return index < elements.size() && !elements[index].empty() &&
               elements[index].size() >= count;
    };
    bool expected = has(0, 1) && has(1, 2) && has(2, 1);
    int whole = 0;  // entries read whole
    if (expected) {
        Check(config.GetSkinFolder() == elements[0][0] &&
              config.GetBackgroundImage() == elements[1][0] &&
              config.GetMaskImage() == elements[1][1] &&
              config.m_bUpdateWithoutClick == TextToBool(elements[2][0]));
        for (int n = 1; n <= 30 && expected; ++n) {
            // Three elements come before the entries, so entry 1 is elements 3 and 4, and entry 30
            // is 61 and 62. If element 8 is short, entry 3 fails, whole stays 2 and loading must
            // fail.
            const size_t common = 2 * n + 1, kind = 2 * n + 2;  // 0-based indices
            if (has(common, 7) && has(kind, KindCount(n))) ++whole;
            else expected = false;
        }
    }
    Check(loaded == expected);
    const auto entries = FileOrder(config);
    // Runs after a failed load too: the entries before the break must already hold their values.
    for (int n = 1; n <= whole; ++n) {
        CheckBase(*entries[n - 1], elements[2 * n + 1]);
        CheckKind(n, entries[n - 1], elements[2 * n + 2]);
    }
    if (loaded) {
        // Compared with the document's attributes, not with config. A successful load guarantees
        // all 30 pairs, so no index leaves the list.
        CInterfaceConfig copy(config);
        const auto copied = FileOrder(copy);
        for (int n = 1; n <= 30; ++n) {
            CheckBase(*copied[n - 1], elements[2 * n + 1]);
            CheckKind(n, copied[n - 1], elements[2 * n + 2]);
        }
    }
    doc.Clear();
    return 0;
}
