#pragma once
// Every record of a folder of content sources, read the way the game reads
// them: each NAME.csv is compiled to its table bytes and the bytes are read
// back through the records' own field lists, so the lint sees exactly what
// the game will load. Only the tables the game loads are kept: ChatData<n>
// and Chat<n>KOR per chapter, LanguageKOR and the catalogues. Owned by the
// caller of Load; records point into buffers the set keeps.

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "game/content/content_records.h"

namespace vela::tool {

// A record with the table file it came from ("ChatData3", "Route").
template <class T>
struct Sourced {
    std::string table;
    T record;
};

class ContentSet {
public:
    // Sources that do not compile are reported as "file:line:column: message"
    // in `errors` and left out; the rest is loaded.
    static ContentSet Load(const std::filesystem::path& sourceDir, std::vector<std::string>& errors);

    ContentSet() = default;
    ContentSet(ContentSet&&) = default;
    ContentSet& operator=(ContentSet&&) = default;
    ContentSet(const ContentSet&) = delete;
    ContentSet& operator=(const ContentSet&) = delete;

    std::vector<Sourced<ChatData>> nodes;        // ChatData1..16
    std::vector<Sourced<ChatLanguage>> lines;    // Chat1KOR..Chat16KOR
    std::vector<Sourced<Language>> texts;        // LanguageKOR
    std::vector<Sourced<Achievement>> achievements;
    std::vector<Sourced<Character>> characters;
    std::vector<Sourced<Checkpoint>> checkpoints;
    std::vector<Sourced<Credit>> credits;         // in file order, the order they roll in
    std::vector<Sourced<End>> ends;
    std::vector<Sourced<Events>> events;
    std::vector<Sourced<History>> histories;
    std::vector<Sourced<Information>> informations;
    std::vector<Sourced<Notification>> notifications;
    std::vector<Sourced<Prologue>> prologues;
    std::vector<Sourced<Route>> routes;
    std::vector<Sourced<SourceList>> sourceLists;
    std::vector<Sourced<Timeline>> timelines;

    // The chapters that have a node table, ascending.
    std::vector<int> chapters;

private:
    // A list, so buffers never move while records point into them.
    std::list<std::vector<std::uint8_t>> m_buffers;
};

}  // namespace vela::tool
