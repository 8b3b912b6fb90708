// vela-content: the content compiler.
//   vela-content build SRC_DIR OUT_DIR   CSV sources -> .bytes tables
//   vela-content dump FILE.bytes         a table -> CSV on stdout
//   vela-content lint DIR [--atlas-dir D] the story graph and the catalogues
//   vela-content explore DIR [--chapter N] [--json FILE] [--map FILE.svg]
//                                         every route the story can take
//   vela-content layout-check DIR --resources R [--lang CODE...] [--sheet D]
//                                        every text laid out where it shows
// Content errors go to stderr as file:line:column: message (lint findings as
// table:id: message), exit status 1.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/content/table_kind.h"
#include "tools/vela-content/content_builder.h"
#include "tools/vela-content/content_lint.h"
#include "tools/vela-content/content_set.h"
#include "tools/vela-content/explore.h"
#include "tools/vela-content/explore_map.h"
#include "tools/vela-content/layout_check.h"
#include "tools/vela-content/table_compiler.h"

namespace {

// Turns the build's report into console output and an exit status; each error is already a full
// line.
int RunBuild(const std::string& source, const std::string& output) {
    const vela::tool::BuildReport report = vela::tool::BuildContentDirectory(source, output);
    for (const std::string& e : report.errors) std::cerr << e << '\n';
    return report.ok() ? 0 : 1;
}

// Writes the CSV to stdout only when the whole table was read, so a bad table gives error lines
// and no partial CSV.
int RunDump(const std::string& file, const std::string& typeName) {
    const std::filesystem::path path(file);
    // A type given with --type wins over the file name. If that type is unknown, the name is not
    // tried instead: `kind` stays empty and the command fails.
    std::optional<vela::TableKind> kind =
        typeName.empty() ? vela::KindOfTableFile(path.stem().string()) : vela::KindByName(typeName);
    // Second try for a file whose whole stem is a record type's name, when the rule for table
    // files did not place it.
    if (!kind && typeName.empty()) kind = vela::KindByName(path.stem().string());
    if (!kind) {
        std::cerr << file << ": cannot tell the record type from the name; give it with --type\n";
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << file << ": cannot read the file\n";
        return 1;
    }
    // The stream buffer iterators take every byte as it is, blanks and line ends included. The
    // extra parentheses around the first one keep this from being read as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const vela::tool::DumpResult result = vela::tool::DumpTable(*kind, bytes, path.filename().string());
    if (!result.ok()) {
        for (const std::string& e : result.errors) std::cerr << e << '\n';
        return 1;
    }
    std::cout << result.csv;
    // The flush comes before the test, so that a full disk or a closed pipe shows in the stream's
    // state and gives status 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int RunLint(const std::string& source, std::string atlasDir) {
    // Worked out on the text of the path alone: "game/content" becomes
    // "game/content/../resources/Atlas" and then "game/resources/Atlas". Links on the disk are not
    // followed.
    if (atlasDir.empty()) atlasDir = (std::filesystem::path(source) / ".." / "resources" / "Atlas").lexically_normal().string();
    const vela::tool::LintReport report = vela::tool::LintContentDirectory(source, atlasDir);
    for (const std::string& line : report.lines) std::cerr << line << '\n';
    return report.ok() ? 0 : 1;
}

// The values the explore options are parsed into. Those set here hold when an option is left out,
// and `lang` is used for the map only.
struct ExploreArgs {
    std::string dir, json, map, lang = "eng";
    // Zero stands for no chapter given; the option's own check refuses it from the user.
    int chapter = 0;
    // Taken from the explorer's options, so the command line has no second default to keep in
    // step.
    std::size_t maxStates = vela::tool::ExploreOptions{}.maxStates;
};

// The outcomes reached and the findings on stdout; exit status 1 when an
// outcome a node shows is never reached, the walk hit its state cap, the
// sources did not load, or a file could not be written.
int RunExplore(const ExploreArgs& args) {
    std::vector<std::string> errors;
    const vela::tool::ContentSet content = vela::tool::ContentSet::Load(args.dir, errors);
    // Load errors do not stop the walk: what did load is still explored and reported, and the
    // status is settled further down.
    for (const std::string& e : errors) std::cerr << e << '\n';
    vela::tool::ExploreOptions options;
    if (args.chapter > 0) options.chapter = args.chapter;
    options.maxStates = args.maxStates;
    vela::tool::StoryExplorer explorer(content, options);
    const vela::tool::ExploreReport report = explorer.Run();
    for (const std::string& line : report.Lines()) std::cout << line << '\n';
    std::cout << "explore: " << report.states << " states, " << report.steps << " steps, "
              << report.reachedNodes.size() << " of " << report.nodes << " nodes reached, " << report.outcomes.size()
              << " outcomes reached\n";
    // The report knows nothing of the load errors, so they are counted in here. From here on `ok`
    // can only turn false, and a failed output does not keep the other from being tried.
    bool ok = errors.empty() && report.ok();
    if (!args.json.empty()) {
        std::ofstream out(args.json, std::ios::binary | std::ios::trunc);
        out << report.ToJson() << '\n';
        // One test covers opening, writing and the last flush: a stream that did not open ignores
        // the write and is still in its failed state here.
        if (!out.flush()) {
            std::cerr << args.json << ": cannot write the report\n";
            ok = false;
        }
    }
    if (!args.map.empty()) {
        // The map is drawn from the same content and chapter as the walk, so its nodes match the
        // report's. Notes go to stdout and leave the status alone; only an error changes it.
        const vela::tool::MapResult map = vela::tool::WriteStoryMap(content, report, options.chapter, args.lang, args.map);
        for (const std::string& note : map.notes) std::cout << "explore: " << note << '\n';
        if (!map.ok()) {
            std::cerr << map.error << '\n';
            ok = false;
        }
    }
    std::cout.flush();
    return ok ? 0 : 1;
}

// Errors and findings go to stderr and the one summary line to stdout, so a script can keep them
// apart. The line reads like "5200 texts laid out, 3 findings", with the sheets added when there
// are any.
int RunLayoutCheckCommand(vela::tool::LayoutCheckOptions options) {
    const vela::tool::LayoutCheckReport report = vela::tool::RunLayoutCheck(options);
    for (const std::string& e : report.errors) std::cerr << e << '\n';
    for (const vela::tool::LayoutFinding& f : report.findings) std::cerr << f.ToString() << '\n';
    std::cout << report.layouts << " texts laid out, " << report.findings.size() << " findings";
    if (report.sheets > 0) std::cout << ", " << report.sheets << " sheets written";
    std::cout << '\n';
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vela-content: builds the game's content tables from CSV, dumps them back and lints them"};
    // Exactly one subcommand has to be given, so parsing fails without one and the chain of tests
    // after it finds its match.
    app.require_subcommand(1);

    // The options keep references to these variables and fill them during the parse, so they are
    // declared here, where they outlive it. Each subcommand has its own set.
    std::string source, output;
    CLI::App* build = app.add_subcommand("build", "Build every NAME.csv of SRC_DIR into OUT_DIR/NAME.bytes");
    build->add_option("SRC_DIR", source, "folder of CSV sources")->required()->check(CLI::ExistingDirectory);
    build->add_option("OUT_DIR", output, "data folder to write the tables to")->required();

    std::string file, typeName;
    CLI::App* dump = app.add_subcommand("dump", "Print a .bytes table as CSV");
    dump->add_option("FILE", file, "table file (ChatData3.bytes, Chat3KOR.bytes, LanguageKOR.bytes, ...)")
        ->required()
        ->check(CLI::ExistingFile);
    dump->add_option("--type", typeName, "record type when the file name does not tell it (Achievement, ChatData, ...)");

    std::string lintDir, atlasDir;
    CLI::App* lint = app.add_subcommand("lint", "Check the story graph and the catalogues of a folder of CSV sources");
    lint->add_option("DIR", lintDir, "folder of CSV sources")->required()->check(CLI::ExistingDirectory);
    lint->add_option("--atlas-dir", atlasDir, "folder of the sprite atlases (default: DIR/../resources/Atlas)");

    ExploreArgs ex;
    CLI::App* explore = app.add_subcommand("explore", "Walk every route of the story: outcomes, costs and dead ends");
    explore->add_option("DIR", ex.dir, "folder of CSV sources")->required()->check(CLI::ExistingDirectory);
    // The check also keeps 0 free to mean that no chapter was given.
    explore->add_option("--chapter", ex.chapter, "only this chapter, from its first node")->check(CLI::PositiveNumber);
    explore->add_option("--json", ex.json, "also write the report as JSON to FILE");
    explore->add_option("--map", ex.map, "draw the story to FILE.svg (needs Graphviz's dot), or write its graph to FILE.dot");
    explore->add_option("--lang", ex.lang, "language column of the answer texts on the map (default eng)");
    explore->add_option("--max-states", ex.maxStates, "stop the walk after this many states");

    vela::tool::LayoutCheckOptions layoutOptions;
    std::string layoutDir, resourcesDir, sheetDir;
    CLI::App* layout = app.add_subcommand(
        "layout-check", "Lay out every text of every language in the boxes that show it and report what does not show");
    layout->add_option("DIR", layoutDir, "folder of CSV sources")->required()->check(CLI::ExistingDirectory);
    layout->add_option("--resources", resourcesDir, "the game's resources folder (templates, fonts manifest)")
        ->required()
        ->check(CLI::ExistingDirectory);
    // Bound straight to the options' list, so several codes can follow one --lang; left out, the
    // list stays as the options set it up.
    layout->add_option("--lang", layoutOptions.languages, "language codes to check (KOR, ENG, JPN, ...; default: all)");
    layout->add_option("--sheet", sheetDir, "folder to write contact-sheet PNGs to, per language and screen kind");

    // On a parse error, and for --help too, this macro prints the message and returns from main
    // with CLI11's exit code, so nothing below runs.
    CLI11_PARSE(app, argc, argv);

    // A subcommand tests true when it was the one named on the command line.
    if (*build) return RunBuild(source, output);
    if (*dump) return RunDump(file, typeName);
    if (*lint) return RunLint(lintDir, atlasDir);
    if (*explore) return RunExplore(ex);
    if (*layout) {
        // Copied only now, because the strings have no values before the parse. Without --sheet
        // the sheet folder stays empty.
        layoutOptions.contentDir = layoutDir;
        layoutOptions.resourcesDir = resourcesDir;
        layoutOptions.sheetDir = sheetDir;
        return RunLayoutCheckCommand(std::move(layoutOptions));
    }
    // Reached only if no subcommand matched, which the rule of exactly one already turns into a
    // parse error.
    return 1;
}
