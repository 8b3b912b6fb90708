/*
 * Checks what the engine learns from the machine it runs on: language, system description, a
 * lasting device identifier and its folders. Parsing and folder rules are fed made-up environments
 * and texts, so their results do not depend on the host. Tests that write to disk work in a
 * scratch folder removed afterwards. The last group goes through Platform::Current(), which needs
 * a live World, and collects reported errors through that world's error sink.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device_id.h"
#include "engine/platform/device_info.h"
#include "engine/platform/device_language.h"
#include "engine/platform/platform.h"

namespace orin::platform {
namespace {

namespace fs = std::filesystem;

// Stands in for getenv: nullptr for a name that is not set, and an empty string for one set to
// nothing, a difference the tests rely on. The pointers lead into the map held by the lookup, so
// they are good only while it lives.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

// A fresh folder per instance. mkdtemp replaces the X's in the buffer it is given, so the pattern
// has to be a writable string.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "vela-platform-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// Gives an empty string when the file cannot be opened, so a missing file looks the same as an
// empty one.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// LC_ALL is looked at first, then LC_MESSAGES, then LANG, and an empty value counts as not set.
// The code ends at the first dot or at sign: "sr_RS.UTF-8@latin" gives "sr_RS". C, POSIX and
// values that are not shaped like a language give an empty code.
TEST(DeviceLanguageTest, TheFirstSetVariableGivesTheRawCode) {
    const struct {
        std::map<std::string, std::string> env;
        std::string code;
    } cases[] = {
        {{{"LC_ALL", "ko_KR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ko_KR"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "de_DE.UTF-8"}}, "ja_JP"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh_TW"},
        {{{"LANG", "zh_CN.GB18030"}}, "zh_CN"},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, "sr_RS"},
        {{{"LANG", "de_DE@euro"}}, "de_DE"},
        {{{"LANG", "th"}}, "th"},
        {{{"LC_MESSAGES", "pt_BR"}}, "pt_BR"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, ""},  // LC_ALL wins even when it names no language
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "/etc/../evil"}}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceLanguage::FromEnvironment(FakeEnv(c.env)), c.code)
            << (c.env.empty() ? std::string("(nothing set)") : c.env.begin()->second);
    }
}

// The sample mixes a comment, a CRLF line end, leading blanks, both kinds of quotes, escapes, and
// lines that are no assignment.
TEST(DeviceInfoTest, OsReleaseIsReadAsItsManualWritesIt) {
    const std::string text =
        "# comment line\n"
        "NAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID=\"12\"\r\n"
        "  PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        "ID=debian\n"
        "QUOTED='single \"quoted\" value'\n"
        "ESCAPED=\"say \\\"hi\\\" \\$HOME \\\\ done\"\n"
        "bad key=ignored\n"
        "NOEQUALS\n"
        "EMPTY=\n";
    const auto f = DeviceInfo::ParseOsRelease(text);
    EXPECT_EQ(f.at("NAME"), "Debian GNU/Linux");
    EXPECT_EQ(f.at("VERSION_ID"), "12");
    EXPECT_EQ(f.at("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(f.at("ID"), "debian");
    // Single quotes keep the double quotes inside them as they are, while within double quotes a
    // backslash escapes the next character.
    EXPECT_EQ(f.at("QUOTED"), "single \"quoted\" value");
    EXPECT_EQ(f.at("ESCAPED"), "say \"hi\" $HOME \\ done");
    EXPECT_EQ(f.at("EMPTY"), "");
    // Lines without a usable key or an equals sign are skipped, and the lines after them are still
    // read.
    EXPECT_EQ(f.count("bad key"), 0u);
    EXPECT_EQ(f.count("NOEQUALS"), 0u);

    EXPECT_EQ(DeviceInfo::DescribeSystem(f, "Linux", "6.1.0-18-amd64", "x86_64"),
              "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64");
    // Without PRETTY_NAME the text is built from NAME, followed by VERSION when there is one. With
    // none of them only the kernel part remains, without the semicolon.
    EXPECT_EQ(DeviceInfo::DescribeSystem({{"NAME", "Arch Linux"}}, "Linux", "6.7.1", "x86_64"),
              "Arch Linux; Linux 6.7.1 x86_64");
    EXPECT_EQ(DeviceInfo::DescribeSystem({{"NAME", "Foo"}, {"VERSION", "2 (x)"}}, "Linux", "5.0", "aarch64"),
              "Foo 2 (x); Linux 5.0 aarch64");
    EXPECT_EQ(DeviceInfo::DescribeSystem({}, "Linux", "6.7.1", "x86_64"), "Linux 6.7.1 x86_64");
    // A line break inside a value becomes a space, so the description stays on one line.
    EXPECT_EQ(DeviceInfo::DescribeSystem({{"PRETTY_NAME", "Two\nLines"}}, "Linux", "1", "x"), "Two Lines; Linux 1 x");
}

// Expectations come from uname and the machine's own os-release file, so the test holds on
// different hosts.
TEST(DeviceInfoTest, ThisMachineDescribesItself) {
    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    const DeviceInfo info = DeviceInfo::Query();
    EXPECT_EQ(info.deviceName, u.nodename);
    EXPECT_FALSE(info.deviceModel.empty());
    EXPECT_NE(info.operatingSystem.find(std::string(u.sysname) + " " + u.release), std::string::npos)
        << info.operatingSystem;
    const auto osRelease = DeviceInfo::ParseOsRelease(ReadAll("/etc/os-release"));
    // The check is left out where the file or the key is absent. A result of 0 from rfind with
    // start 0 means that the description begins with the name.
    if (auto it = osRelease.find("PRETTY_NAME"); it != osRelease.end()) {
        EXPECT_EQ(info.operatingSystem.rfind(it->second, 0), 0u) << info.operatingSystem;
    }
}

// The first call writes the identifier and a line break to the file; a later call with the same
// folder reads it back.
TEST(DeviceIdTest, MadeOnceAndKeptInTheSaveFolder) {
    Scratch scratch;
    std::string error;
    const std::string first = DeviceId::LoadOrCreate(scratch.path.string(), &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(DeviceId::IsValid(first)) << first;
    EXPECT_EQ(ReadAll(scratch.path / "device-id"), first + "\n");
    struct stat st {};
    ASSERT_EQ(::stat((scratch.path / "device-id").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: only the owner may read and
    // write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(DeviceId::LoadOrCreate(scratch.path.string()), first);

    // No temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator{}), 1);

    // A second folder on the same machine gets another identifier, so the value belongs to the
    // folder and is not derived from the hardware.
    Scratch other;
    EXPECT_NE(DeviceId::LoadOrCreate(other.path.string()), first);
}

// The contents are an empty file, plain text, a UUID in capitals, one of version 1 and an overlong
// run of letters. Each must be replaced on disk as well as in the result, or the next start would
// give yet another identifier.
TEST(DeviceIdTest, ADamagedFileIsReplaced) {
    for (const std::string& damaged : std::vector<std::string>{"", "not-a-uuid", "ABCDEF01-2345-4678-9ABC-DEF012345678",
                                      "01234567-89ab-1def-8123-456789abcdef", std::string(200, 'a')}) {
        Scratch scratch;
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before they are read.
        std::ofstream(scratch.path / "device-id") << damaged;
        const std::string id = DeviceId::LoadOrCreate(scratch.path.string());
        EXPECT_TRUE(DeviceId::IsValid(id)) << damaged;
        EXPECT_EQ(ReadAll(scratch.path / "device-id"), id + "\n") << damaged;
    }
}

TEST(DeviceIdTest, UuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = DeviceId::NewUuid();
        ASSERT_TRUE(DeviceId::IsValid(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
    // In turn: hyphens in the wrong places, a variant digit of 7 where only 8, 9, a or b may
    // stand, a letter that is not hexadecimal, and one digit too few.
    for (const char* bad : {"0123456789ab-cdef-4123-8456-789abcdef012", "01234567-89ab-4def-7123-456789abcdef",
                            "01234567-89ab-4def-8123-456789abcdeg", "01234567-89ab-4def-8123-456789abcde"}) {
        EXPECT_FALSE(DeviceId::IsValid(bad)) << bad;
    }
}

// Each folder is decided by itself: a given one wins, and an empty option falls back. The save
// folder falls back to XDG_DATA_HOME if that is an absolute path, else to .local/share under HOME.
// The other two fall back to the folder of the executable, passed here as /opt/vela. Trailing
// slashes do not double up.
TEST(DataFoldersTest, GivenFoldersWinOverTheEnvironment) {
    const struct {
        FolderOptions options;
        std::map<std::string, std::string> env;
        std::string save, data, resources;
    } cases[] = {
        {{}, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/vela", "/opt/vela/data", "/opt/vela/resources"},
        {{}, {{"XDG_DATA_HOME", "relative/dir"}, {"HOME", "/home/p"}}, "/home/p/.local/share/vela", "/opt/vela/data",
         "/opt/vela/resources"},
        {{}, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p/"}}, "/home/p/.local/share/vela", "/opt/vela/data",
         "/opt/vela/resources"},
        {{"/saves", "/d", "/r"}, {{"XDG_DATA_HOME", "/xdg"}}, "/saves", "/d", "/r"},
        {{"", "/d", ""}, {{"XDG_DATA_HOME", "/xdg/"}}, "/xdg/vela", "/d", "/opt/vela/resources"},
    };
    for (const auto& c : cases) {
        const DataFolders f = DataFolders::Resolve(c.options, FakeEnv(c.env), "/opt/vela");
        EXPECT_EQ(f.saveDir(), c.save);
        EXPECT_EQ(f.dataDir(), c.data);
        EXPECT_EQ(f.resourcesDir(), c.resources);
    }
    EXPECT_EQ(DataFolders::ExecutableDir(), fs::path(VELA_TEST_BINARY_DIR).string());
}

// Fixing the folders at the start keeps them valid if the working directory changes later. Dots
// are folded away as well: "./content/../data/" becomes data under the current directory, without
// its trailing slash.
TEST(DataFoldersTest, RelativeFoldersAreMadeAbsoluteAtStart) {
    const fs::path cwd = fs::current_path();
    const DataFolders f = DataFolders::Resolve({"saves", "./content/../data/", "res"}, FakeEnv({}), "/opt/vela");
    EXPECT_EQ(f.saveDir(), (cwd / "saves").string());
    EXPECT_EQ(f.dataDir(), (cwd / "data").string());
    EXPECT_EQ(f.resourcesDir(), (cwd / "res").string());
    const DataFolders given = DataFolders::Resolve({"/s", "/d", "/r"}, FakeEnv({}), "/opt/vela");
    EXPECT_EQ(given.dataDir(), "/d") << "absolute folders stay as given";
}

// Neither a nor b exists yet, so the missing parent has to be made too. The result is open to its
// owner only.
TEST(DataFoldersTest, TheSaveFolderIsMadePrivate) {
    Scratch scratch;
    const DataFolders f = DataFolders::Resolve({(scratch.path / "a" / "b").string(), "", ""}, FakeEnv({}), "/x");
    std::string error;
    ASSERT_TRUE(f.EnsureSaveDir(&error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(f.saveDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A regular file stands where a parent folder is needed. Making a folder below it fails for
    // root as well, which removed write permission would not ensure.
    std::ofstream(scratch.path / "file") << "x";
    const DataFolders blocked = DataFolders::Resolve({(scratch.path / "file" / "vela").string(), "", ""}, FakeEnv({}), "/x");
    EXPECT_FALSE(blocked.EnsureSaveDir(&error));
    EXPECT_NE(error.find("cannot make the save folder"), std::string::npos) << error;
}

// Keeps reported errors in a list, so tests can check both that something was reported and how
// often.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); }); }
    World world;
    ScopedThrowingAsserts asserts;
    std::vector<std::string> errors;
};

// The second world is given the same save folder, and the identifier must agree with the one the
// first world obtained.
TEST_F(PlatformTest, TheIdentifierSurvivesANewWorld) {
    Scratch scratch;
    const std::string saves = (scratch.path / "saves").string();
    Platform::Current().SetFolders(DataFolders::Resolve({saves, "", ""}, FakeEnv({}), "/x"));
    const std::string id = Platform::Current().deviceUniqueIdentifier();
    EXPECT_TRUE(DeviceId::IsValid(id));
    {
        World next;
        Platform::Current().SetFolders(DataFolders::Resolve({saves, "", ""}, FakeEnv({}), "/x"));
        EXPECT_EQ(Platform::Current().deviceUniqueIdentifier(), id);
    }
    // Makes the fixture's world current again after the inner one has ended.
    world.MakeCurrent();
    EXPECT_TRUE(errors.empty());
}

// When the identifier cannot be saved, one is still handed out and kept in memory. Asking twice
// reports the problem once, so a caller that asks often does not flood the log.
TEST_F(PlatformTest, AnUnwritableSaveFolderStillGivesAnIdentifierAndSaysSoOnce) {
    Scratch scratch;
    std::ofstream(scratch.path / "file") << "x";
    Platform::Current().SetFolders(DataFolders::Resolve({(scratch.path / "file" / "v").string(), "", ""}, FakeEnv({}), "/x"));
    const std::string id = Platform::Current().deviceUniqueIdentifier();
    EXPECT_TRUE(DeviceId::IsValid(id));
    EXPECT_EQ(Platform::Current().deviceUniqueIdentifier(), id);  // the same for the whole run
    // Fatal on a wrong count, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("device identifier"), std::string::npos);
}

// Without a set area the answer follows the screen size. A set area stays as given when the size
// changes, with no scaling, until nullopt takes it away.
TEST_F(PlatformTest, SafeAreaIsTheWholeWindowUnlessSet) {
    Platform& p = Platform::Current();
    p.SetScreenSize(540, 960);
    EXPECT_EQ(p.safeArea(), Rect(0, 0, 540, 960));
    p.SetSafeArea(Rect(0, 40, 540, 880));
    p.SetScreenSize(1080, 1920);
    EXPECT_EQ(p.safeArea(), Rect(0, 40, 540, 880));
    p.SetSafeArea(std::nullopt);
    EXPECT_EQ(p.safeArea(), Rect(0, 0, 1080, 1920));
    // A width of zero has to raise an assertion that names the method. Reaching the line after the
    // call means that it was accepted.
    try {
        p.SetScreenSize(0, 10);
        ADD_FAILURE() << "a zero-sized screen was accepted";
    } catch (const AssertionError& e) {
        EXPECT_NE(std::string(e.what()).find("Platform::SetScreenSize()"), std::string::npos);
    }
}

// The language comes from the replaced environment, and the name from the machine until
// SetDeviceInfo() overrides it. The three values are model, name and operating system, in that
// order.
TEST_F(PlatformTest, DeviceFactsComeFromTheMachineOrAreSet) {
    Platform& p = Platform::Current();
    p.SetEnvironment(FakeEnv({{"LANG", "vi_VN.UTF-8"}}));
    EXPECT_EQ(p.systemLanguage(), "vi_VN");
    EXPECT_EQ(p.deviceName(), DeviceInfo::Query().deviceName);
    p.SetDeviceInfo({"Model+X 2", "box", "Test OS 1"});
    EXPECT_EQ(p.deviceModel(), "Model+X 2");
    EXPECT_EQ(p.deviceName(), "box");
    EXPECT_EQ(p.operatingSystem(), "Test OS 1");
}

}  // namespace
}  // namespace orin::platform
