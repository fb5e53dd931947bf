#include <cstdio>
int main() {
    std::fprintf(stderr, "nubiron-sim: not built yet\n");
    return 2;
}
