#include <cstdio>

int main() {
    std::printf("orvobench\n");
    return 0;
}
