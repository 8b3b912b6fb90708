// The smallest C++ program this toolchain makes, started the way the game
// is: the floor under BM_ProcessHelpOnly (what the process costs before the
// game's own libraries and set-up).
#include <iostream>

int main() {
    std::cout << "empty\n";
    return 0;
}
