// The lint of the route map's files: the sample ones are clean, and a cells
// file and a node-data file with every kind of fault are reported finding
// by finding.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/vela-content/timeline_lint.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;

// Runs LintTimeline over a resources directory and compares its findings as plain text. The
// constructor loads the real content set and atlas sprite names from the source tree, then makes
// an empty scratch directory named by the process id, so two processes running at once do not
// share one. A test puts faulty files there with Write, and Lint turns the findings into lines in
// the order they came. Content and atlases stay the same reference in both tests, and only the
// resources directory differs.
class TimelineLintTest : public ::testing::Test {
protected:
    TimelineLintTest() {
        std::vector<std::string> errors;
        content = ContentSet::Load(fs::path(VELA_SOURCE_DIR) / "assets/content", errors);
        // ASSERT macros return from the function, which a constructor does not allow, so a load
        // error is recorded here and the test body still runs.
        EXPECT_TRUE(errors.empty());
        atlases = LoadAtlasSprites(fs::path(VELA_SOURCE_DIR) / "assets/resources/Atlas");
        dir = fs::temp_directory_path() / ("vela_timeline_lint_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The Timeline directory has to exist before Write is called, since opening a stream
        // creates a file but no directories.
        fs::create_directories(dir / "Timeline");
    }
    ~TimelineLintTest() override { fs::remove_all(dir); }

    // The stream is a temporary, so it is flushed and closed when the statement ends and Lint can
    // read the whole file straight after. Binary mode keeps each newline as one byte.
    void Write(const fs::path& file, const std::string& text) { std::ofstream(dir / file, std::ios::binary) << text; }

    std::vector<std::string> Lint(const fs::path& resources) {
        std::vector<std::string> lines;
        for (const LintFinding& f : LintTimeline(content, atlases.names, resources)) lines.push_back(f.ToString());
        return lines;
    }

    ContentSet content;
    AtlasSprites atlases;
    fs::path dir;
};

TEST_F(TimelineLintTest, TheSampleFilesAreClean) {
    const std::vector<std::string> lines = Lint(fs::path(VELA_SOURCE_DIR) / "assets/resources");
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(TimelineLintTest, EachFaultOfTheFilesIsReported) {
    // Entries are numbered from 0, so the one with cellType "x" is /data/4. It is reported first,
    // as a finding of the file, before those of the single cells.
    Write("TimelineData.json", R"({"data": [
        {"cellType": 0, "chapterId": 42, "routeId": [4000], "chapterCode": 8500, "titleCode": 8500},
        {"cellType": 1, "chapterId": 10000999, "routeId": [4999], "titleCode": 5101, "sprite": "Timeline/route_arrival"},
        {"cellType": 3, "chapterId": 1, "routeId": [4007], "titleCode": 123456, "sprite": "Timeline/no_such"},
        {"cellType": 2, "chapterId": 6, "routeId": []},
        {"cellType": "x"}
    ]})");
    Write("Timeline/StoryMap.txt", "header\n1|2,9|||\n2|1|||\n3||||\n4||||Q\n");
    const std::vector<std::string> lines = Lint(dir);
    const std::vector<std::string> expected = {
        "TimelineData:file: TimelineData.json: /data/4: cellType is 0 (title), 1 (checkpoint), 2 (history) or 3 (end title)",
        "TimelineData:/data/0: chapter 42 is not in the Timeline table",
        "TimelineData:/data/1: route 4999 has no Route record",
        "TimelineData:/data/1: the restart node 10000999 is not a story node",
        "TimelineData:/data/2: titleCode 123456 has no Language record",
        "TimelineData:/data/2: sprite \"Timeline/no_such\" is in no atlas",
        "TimelineData:/data/3: the cell names no route, so it never opens",
        "StoryMap:file: Timeline/StoryMap.txt:5: the align \"Q\" is not L, C or R",
        "StoryMap:file: Timeline/StoryMap.txt: node 2 links back to node 1 (a cycle); the link is left out",
        "StoryMap:file: Timeline/StoryMap.txt: node 1 names child 9, which is not in the file; the link is left out",
        "StoryMap:file: Timeline/StoryMap.txt: node 3 cannot be reached from the root; it is left out",
    };
    // Comparing whole vectors checks the order and the number of findings as well as their words,
    // so an extra finding fails the test too.
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace vela::tool
