// The real veltro.exe: started with arguments on the stub engine, it runs hidden, hands the
// arguments on, registers the plug-ins and exits 0 once its window is destroyed; and its
// resources carry the icon, the version block and the manifest.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_harness.h"

namespace {

// Looks beside the running test executable: C:\\out\\tests.exe leads to C:\\out\\veltro.exe.
// Without a separator, npos + 1 wraps to 0 and the bare file name remains.
std::wstring ProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"veltro.exe";
}

// Splits at line feeds only, since binary mode leaves carriage returns in place. A file that
// cannot be opened gives an empty list, which callers see as an empty trace.
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The defaults describe a program that never started, so the exit code cannot be mistaken for a
// successful 0.
struct ProgramRun {
    bool started = false;
    bool ended = false;
    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::string> trace;
};

// Runs veltro.exe with `arguments` on the stub engine, which closes the window once it is set up.
ProgramRun RunProgram(const std::wstring& arguments) {
    wchar_t tempFolder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tempFolder);
    // The process id keeps test executables running at the same time from sharing a trace file; a
    // leftover under the same name is deleted before the start.
    const std::wstring tracePath = std::wstring(tempFolder) + L"veltro-trace-" +
                                   std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(tracePath.c_str());
    // These are set in the test's own process and reach the program by inheritance, because
    // CreateProcessW below gets no environment block of its own.
    SetEnvironmentVariableW(L"VELTRO_STUB_ENGINE_TRACE", tracePath.c_str());
    SetEnvironmentVariableW(L"VELTRO_STUB_ENGINE_CLOSE", L"1");
    SetEnvironmentVariableW(L"VELTRO_STUB_ENGINE_DPI", L"120");

    const std::wstring program = ProgramPath();
    // CreateProcessW may write into the command line buffer, so this string must not be const. The
    // quotes keep a program path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ProgramRun run;
    run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &process) != 0;
    if (!run.started) return run;
    // A program that hangs is ended after 30 seconds and leaves `ended` false, so it fails the
    // test instead of blocking the whole run.
    run.ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!run.ended) TerminateProcess(process.hProcess, 2);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Read only after the wait, so that a program that ended by itself has written its whole
    // trace.
    run.trace = ReadLines(tracePath);
    DeleteFileW(tracePath.c_str());
    return run;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. With the prefix "Register ", the line "Register tray" yields "tray".
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// Gives the first matching position, or -1 if the line is missing, which lets callers check both
// presence and order with plain comparisons.
int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) return static_cast<int>(i);
    }
    return -1;
}

// The hexadecimal part of the query is language 0x0409 followed by code page 0x04E4, which is
// 1252, the same pair that the Translation check expects. The value found points into `block`, so
// it is copied into the returned string; a missing name gives an empty one.
std::wstring VersionString(const std::vector<char>& block, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\040904e4\\" + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
    return static_cast<const wchar_t*>(value);
}

#pragma pack(push, 2)
// Two-byte packing matches the resource layout: an entry takes 14 bytes and the entries start at
// offset 6. Default alignment would pad the entry to 16 bytes and move the first one to offset 8,
// so the fields would be read from the wrong places.
struct IconGroupEntry {
    BYTE width, height, colorCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInResource;
    WORD id;
};
struct IconGroup {
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

// Copies the bytes out, so the result outlives the module. The loaded resource needs no release of
// its own, and a missing one gives an empty string.
std::string ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

// Each char passes through uint8_t first, because a signed char such as 0x89 would otherwise
// spread its sign into the upper bits. Bytes 00 00 00 30 give 48. The caller must make sure that
// four bytes exist from `at`.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

}  // namespace

TEST(ProgramRunsHiddenHandsOnItsArgumentsAndExitsWhenTheWindowIsDestroyed) {
    // "Привет мир" and an unpaired surrogate, after an ordinary flag.
    const ProgramRun run = RunProgram(
        L"--start-minimized \"\x041F\x0440\x0438\x0432\x0435\x0442 \x043C\x0438\x0440\" x\xD800y");
    CHECK(run.started);
    CHECK(run.ended);
    CHECK_EQ(run.exitCode, DWORD{0});

    // The last expected entry is empty because a lone surrogate has no UTF-8 form; the argument
    // still arrives as an empty string instead of vanishing. The quoted argument stays in one
    // piece despite its space.
    CHECK_EQ(LinesStartingWith(run.trace, "Argument "),
             (std::vector<std::string>{"--start-minimized",
                                       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                                       "\xD0\xBC\xD0\xB8\xD1\x80",
                                       ""}));
    // Comparing whole vectors fixes the order as well as the names, so a missing, repeated or
    // moved registration fails here.
    CHECK_EQ(LinesStartingWith(run.trace, "Register "),
             (std::vector<std::string>{
                 "audio_playback", "emoji_panel", "file_dialogs", "push_core", "secure_storage",
                 "webrtc", "gallery_saver", "geolocation", "biometrics", "desktop_notifications",
                 "media_player", "video_output", "permissions", "audio_recording", "screen_info",
                 "tray", "url_opener", "volume_control", "window_control"}));
    // The 120 is the value RunProgram puts into the stub engine's DPI variable.
    CHECK(IndexOf(run.trace, "DpiForMonitor 120") >= 0);
    // Set up and still hidden: the program never shows the window itself.
    const int redraw = IndexOf(run.trace, "ForceRedraw visible=0");
    const int shutdown = IndexOf(run.trace, "DestroyViewController");
    CHECK(redraw >= 0);
    CHECK(shutdown > redraw);
    // The view controller must go before the engine. A missing line has index -1 and so fails
    // these order checks too.
    CHECK(IndexOf(run.trace, "DestroyEngine") > shutdown);
}

TEST(ProgramWithoutArgumentsPassesNone) {
    const ProgramRun run = RunProgram(L"");
    CHECK_EQ(run.exitCode, DWORD{0});
    // Shows that the trace was really written; otherwise an empty trace would satisfy the next
    // check as well.
    CHECK(IndexOf(run.trace, "CreateEngine") >= 0);
    CHECK(LinesStartingWith(run.trace, "Argument ").empty());
}

TEST(ProgramIsAWindowsGuiProgramForX64) {
    std::ifstream file(std::filesystem::path(ProgramPath()), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CHECK(image.size() > 0x200);
    // CHECK does not stop the test, so this return keeps the header casts below away from a
    // missing or very short file.
    if (image.size() <= 0x200) return;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    // The DOS header at the start of the file holds the offset of the NT headers, which name the
    // machine and the subsystem.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    CHECK_EQ(nt->FileHeader.Machine, WORD{IMAGE_FILE_MACHINE_AMD64});
    CHECK_EQ(nt->OptionalHeader.Subsystem, WORD{IMAGE_SUBSYSTEM_WINDOWS_GUI});
}

TEST(VersionBlockNamesTheProduct) {
    const std::wstring program = ProgramPath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    CHECK(size > 0);
    std::vector<char> block(size);
    CHECK(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    CHECK_EQ(VersionString(block, L"CompanyName"), std::wstring(L"ru.veltro"));
    CHECK_EQ(VersionString(block, L"FileDescription"), std::wstring(L"Lumora"));
    CHECK_EQ(VersionString(block, L"FileVersion"), std::wstring(L"1.1.9+19"));
    CHECK_EQ(VersionString(block, L"InternalName"), std::wstring(L"veltro"));
    CHECK_EQ(VersionString(block, L"OriginalFilename"), std::wstring(L"veltro.exe"));
    CHECK_EQ(VersionString(block, L"ProductName"), std::wstring(L"Lumora"));
    CHECK_EQ(VersionString(block, L"ProductVersion"), std::wstring(L"1.1.9+19"));
    CHECK(!VersionString(block, L"LegalCopyright").empty());

    void* value = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Translation holds two 16-bit words, language then code page, so four bytes are needed before
    // both can be read.
    if (length >= 4) {
        const WORD* translation = static_cast<const WORD*>(value);
        CHECK_EQ(translation[0], WORD{0x0409});
        CHECK_EQ(translation[1], WORD{1252});
    }
    CHECK(VerQueryValueW(block.data(), L"\\", &value, &length));
    if (length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // The fixed block packs the four version numbers two to a DWORD: 1.1.9+19 becomes 1, 1, 9,
        // 19, so the high part is 0x00010001 and the low part 0x00090013.
        CHECK_EQ(fixed->dwFileVersionMS, DWORD{(1u << 16) | 1u});
        CHECK_EQ(fixed->dwFileVersionLS, DWORD{(9u << 16) | 19u});
    }
}

TEST(IconAndManifestAreInTheProgram) {
    // Loading as data maps the file for its resources without running any of its code.
    HMODULE module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module) return;

    const std::string group = ResourceBytes(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    CHECK(group.size() >= sizeof(IconGroup));
    if (group.size() >= sizeof(IconGroup)) {
        const auto* icons = reinterpret_cast<const IconGroup*>(group.data());
        CHECK_EQ(icons->count, WORD{1});
        CHECK_EQ(int{icons->entries[0].width}, 48);
        CHECK_EQ(int{icons->entries[0].height}, 48);
        CHECK_EQ(icons->entries[0].bitCount, WORD{32});
        // The group only describes the icon; the picture is a separate resource found through the
        // entry's id.
        const std::string image =
            ResourceBytes(module, MAKEINTRESOURCEW(icons->entries[0].id), RT_ICON);
        // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together. The
        // chunk's length and type take 8 of them, so the width is at 16, the height at 20, the bit
        // depth at 24 and the colour type at 25.
        CHECK(image.size() > 33);
        if (image.size() > 33) {
            CHECK_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            CHECK_EQ(BigEndian32(image, 16), 48u);  // IHDR width
            CHECK_EQ(BigEndian32(image, 20), 48u);  // IHDR height
            CHECK_EQ(int(uint8_t(image[24])), 8);   // bits per channel
            CHECK_EQ(int(uint8_t(image[25])), 6);   // RGBA
        }
    }

    const std::string manifest = ResourceBytes(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(manifest.find("uiAccess=\"false\"") != std::string::npos);
    CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
    // Windows 10
    CHECK(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    FreeLibrary(module);
}
