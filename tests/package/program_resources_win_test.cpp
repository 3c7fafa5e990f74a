// The manifests and version resources of the built Loader.exe and tovrin.exe, read back from the
// files as Windows reads them: the manifest resource parsed as XML and made into an activation
// context (which then gives the version 6 controls), the version resource with
// GetFileVersionInfo.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "tinyxml.h"

namespace {

// "/a/b" -> "Z:\\a\\b": the build gives Linux paths, Wine maps the root to drive Z:.
std::string WindowsPath(const std::string& path) {
    // A path without a leading slash keeps its start, and only its slashes are turned. For
    // example, "/out/Loader.exe" first becomes "Z:/out/Loader.exe" and then "Z:\out\Loader.exe".
    std::string out = path[0] == '/' ? "Z:" + path : path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// One built program and the names its resources must carry. `internal` is checked twice, as the
// manifest's identity name and as InternalName; `file` must equal OriginalFilename and also labels
// failures.
struct Program {
    const char* path;
    const char* file;
    const char* internal;
    const char* description;
};
const Program kPrograms[] = {
    {LOADER_EXE, "Loader.exe", "Loader", "Game launcher"},
    {TOVRIN_EXE, "tovrin.exe", "tovrin", "Launcher self-updater"},
};

// Gives the manifest text, or a bracketed note when the file or the resource can't be found.
// Neither note is a manifest, so the caller's checks fail on it, and a parse failure prints it.
std::string ManifestOf(const std::string& path) {
    // Loaded as data, the program is only mapped for reading its resources; none of its code runs.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "<not loaded>";
    std::string text = "<no manifest>";
    // The process's own manifest: resource 1 of type RT_MANIFEST (24).
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        // Resource bytes carry no terminating zero, so the length has to come from the resource
        // itself.
        const DWORD size = SizeofResource(module, found);
        const void* data = LockResource(LoadResource(module, found));
        if (data) text.assign(static_cast<const char*>(data), size);
    }
    // The resource data lies inside the mapped module, so the text has to be copied out before
    // this.
    FreeLibrary(module);
    return text;
}

// Null goes in and comes out, so nested calls can walk a path of elements and end in null if any
// step is missing.
const TiXmlElement* Child(const TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

std::string Attr(const TiXmlElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "<none>";
}

// Every element of the tree under `node` with this name.
void FindAll(const TiXmlNode* node, const std::string& name,
             std::vector<const TiXmlElement*>& out) {
    // Goes depth first in document order and appends to `out`, so several names can be gathered in
    // one vector. The elements still belong to the document and are valid only while it lives.
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == name) out.push_back(e);
        FindAll(e, name, out);
    }
}

TEST(ProgramResources, ManifestsAskForTheInvokersRightsWindows7To11AndCommonControls6) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.file);
        const std::string text = ManifestOf(WindowsPath(p.path));
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        // A fatal failure here leaves the whole test, so the programs after this one in the table
        // are not looked at.
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << text;
        const TiXmlElement* assembly = doc.RootElement();
        ASSERT_TRUE(assembly);
        EXPECT_EQ("assembly", assembly->ValueStr());
        // TinyXML knows nothing of namespaces and hands out xmlns as an ordinary attribute.
        EXPECT_EQ("urn:schemas-microsoft-com:asm.v1", Attr(assembly, "xmlns"));
        const TiXmlElement* identity = Child(assembly, "assemblyIdentity");
        EXPECT_EQ(p.internal, Attr(identity, "name"));
        EXPECT_EQ(EXPECTED_VERSION, Attr(identity, "version"));

        const TiXmlElement* level =
            Child(Child(Child(Child(assembly, "trustInfo"), "security"), "requestedPrivileges"),
                  "requestedExecutionLevel");
        EXPECT_EQ("asInvoker", Attr(level, "level"));
        EXPECT_EQ("false", Attr(level, "uiAccess"));

        // A set makes the order of the entries irrelevant, while a missing or an additional Id
        // still fails the comparison.
        std::set<std::string> os;
        std::vector<const TiXmlElement*> entries;
        FindAll(Child(Child(assembly, "compatibility"), "application"), "supportedOS", entries);
        for (const auto* e : entries)
            os.insert(Attr(e, "Id"));
        EXPECT_EQ((std::set<std::string>{
                      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
                      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
                      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
                      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
                  }),
                  os);

        // Each step takes the first child of that name, so the common controls must be the
        // manifest's first dependency.
        const TiXmlElement* controls =
            Child(Child(Child(assembly, "dependency"), "dependentAssembly"), "assemblyIdentity");
        EXPECT_EQ("Microsoft.Windows.Common-Controls", Attr(controls, "name"));
        EXPECT_EQ("6.0.0.0", Attr(controls, "version"));
        EXPECT_EQ("6595b64144ccf1df", Attr(controls, "publicKeyToken"));
        EXPECT_EQ("x86", Attr(controls, "processorArchitecture"));

        // System scaling: neither program declares itself DPI-aware.
        std::vector<const TiXmlElement*> dpi;
        FindAll(assembly, "dpiAware", dpi);
        FindAll(assembly, "dpiAwareness", dpi);
        EXPECT_TRUE(dpi.empty());
    }
}

// The system accepts the manifest, and inside its context a button is the version 6 one (only
// that one answers BCM_GETIDEALSIZE).
TEST(ProgramResources, ManifestGivesTheVersion6Controls) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.file);
        const std::string path = WindowsPath(p.path);
        ACTCTXA context = {};
        context.cbSize = sizeof(context);
        // lpResourceName is read only when this flag is set; it picks resource 1 inside the
        // program named by lpSource.
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = path.c_str();
        context.lpResourceName = MAKEINTRESOURCEA(1);
        HANDLE handle = CreateActCtxA(&context);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle) << GetLastError();
        // Makes a new button on each call, because the control version is settled when the window
        // is created, from the context active at that moment. The button is never shown, and a
        // failed creation counts as no answer.
        auto idealSize = [] {
            HWND button = CreateWindowA("Button", "OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 24,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            SIZE size = {};
            const LRESULT answered =
                button ? SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&size))
                       : 0;
            if (button) DestroyWindow(button);
            return answered != 0;
        };
        // Without this check before activation, a true answer below would not prove that the
        // manifest brought the version 6 controls.
        EXPECT_FALSE(idealSize());  // this test program has no manifest of its own
        ULONG_PTR cookie = 0;
        ASSERT_TRUE(ActivateActCtx(handle, &cookie));
        EXPECT_TRUE(idealSize());
        // Activation holds for this thread until undone, so it must end before the next program's
        // check without a context, and before the handle is released.
        DeactivateActCtx(0, cookie);
        ReleaseActCtx(handle);
    }
}

std::string VersionString(const std::vector<char>& block, const std::string& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string key = "\\StringFileInfo\\040904b0\\" + name;
    if (!VerQueryValueA(block.data(), key.c_str(), &value, &length) || !value) return "<none>";
    return static_cast<const char*>(value);
}

TEST(ProgramResources, VersionResourcesCarryTheProjectVersionAndTheConfiguredNames) {
    unsigned parts[4] = {};
    // All four numbers must be read, since each is compared with a half of the binary version
    // below.
    ASSERT_EQ(4, std::sscanf(EXPECTED_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2],
                             &parts[3]));
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.file);
        const std::string path = WindowsPath(p.path);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << GetLastError();
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block is the fixed, binary part. The pointer returned leads into `block`, so it
        // needs no freeing but must not outlive the vector.
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
        EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
        EXPECT_EQ(MAKELONG(parts[1], parts[0]), fixed->dwFileVersionMS);
        EXPECT_EQ(MAKELONG(parts[3], parts[2]), fixed->dwFileVersionLS);
        EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
        EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
        EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
        // No flag may be set, so a build marked as debug or prerelease fails here.
        EXPECT_EQ(0u, fixed->dwFileFlags);

        WORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &length));
        // Four bytes are exactly one pair of language and code page, so a second translation would
        // fail.
        ASSERT_EQ(4u, length);
        EXPECT_EQ(0x0409, translation[0]);
        // 1200 is 0x04B0, the Unicode code page, written as 04b0 in the string table's key.
        EXPECT_EQ(1200, translation[1]);

        // The version strings are stored apart from the binary numbers and can differ from them,
        // so both forms are checked.
        EXPECT_EQ(EXPECTED_VERSION, VersionString(block, "FileVersion"));
        EXPECT_EQ(EXPECTED_VERSION, VersionString(block, "ProductVersion"));
        EXPECT_EQ(p.description, VersionString(block, "FileDescription"));
        EXPECT_EQ(p.file, VersionString(block, "OriginalFilename"));
        EXPECT_EQ(p.internal, VersionString(block, "InternalName"));
        EXPECT_EQ(EXPECTED_COMPANY, VersionString(block, "CompanyName"));
        EXPECT_EQ(EXPECTED_PRODUCT, VersionString(block, "ProductName"));
    }
}

}  // namespace
