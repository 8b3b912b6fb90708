#pragma once
// The two stores, for tests that run on each: SQLite in a scratch folder,
// PostgreSQL on the run's shared cluster (skipped with the reason where
// PostgreSQL cannot run). Device ids get a random part, because the
// cluster is shared by every test of the run.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "server/testing/postgres_cluster.h"

namespace vela::server::test {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A device id no other test uses.
inline std::string UniqueDevice(const std::string& name) {
    static std::mt19937_64 random{std::random_device{}()};
    return name + "-" + std::to_string(random());
}

// The shared cluster's connection string, or "" after GTEST_SKIP.
#define VELA_POSTGRES_OR_SKIP(connection)                                                  \
    do {                                                                                   \
        std::string skipReason;                                                            \
        auto* cluster = ::vela::server::testing::SharedCluster(skipReason);                \
        if (!cluster) {                                                                    \
            GTEST_SKIP() << "PostgreSQL is not available here: " << skipReason;          \
        }                                                                                  \
        connection = cluster->ConnectionString();                                          \
    } while (false)

}  // namespace vela::server::test
