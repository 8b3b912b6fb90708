// The tests' shared PostgreSQL, as a CTest fixture:
//   vela-test-postgres up STATE    starts a cluster and writes STATE
//   vela-test-postgres down STATE  stops and removes the cluster in STATE
// Where PostgreSQL cannot run, up writes "skip: <reason>" instead and still
// succeeds, so the tests that need it skip with that reason.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/testing/postgres_cluster.h"

using vela::server::testing::PostgresCluster;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vela-test-postgres up|down STATE\n");
        return 2;
    }
    const std::string verb = argv[1];
    const std::string state = argv[2];
    std::string reason;
    if (verb == "up") {
        auto cluster = PostgresCluster::Start(reason);
        if (!cluster) {
            std::fprintf(stderr, "PostgreSQL tests will skip: %s\n", reason.c_str());
            std::ofstream(state, std::ios::trunc) << "skip: " << reason << '\n';
            return 0;
        }
        if (!cluster->WriteState(state)) return 1;
        cluster->Detach();
        std::printf("PostgreSQL on port %d in %s\n", cluster->Port(), cluster->Folder().c_str());
        return 0;
    }
    if (verb == "down") {
        auto cluster = PostgresCluster::Attach(state, reason);
        std::filesystem::remove(state);
        if (!cluster) return 0;
        return cluster->StopAndRemove() ? 0 : 1;
    }
    return 2;
}
