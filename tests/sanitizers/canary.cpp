// Does one thing the sanitizers must stop, named by its argument, and ends normally if it
// lives on.
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// Kept out of line and the pointer dropped, so that no register or stack slot of main
// still holds it when the leak check runs at the exit.
[[gnu::noinline]] void Leak() {
  int* volatile lost = new int[64];
  lost[0] = 1;
  lost = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* kind = argv[1];
  if (std::strcmp(kind, "heap-overflow") == 0) {
    int* block = new int[4];
    volatile int index = 4;
    block[index] = 1;
    delete[] block;
  } else if (std::strcmp(kind, "float-cast") == 0) {
    volatile double huge = 1e30;
    volatile int narrowed = static_cast<int>(huge);
    (void)narrowed;
  } else if (std::strcmp(kind, "signed-overflow") == 0) {
    volatile int big = 2147483647;
    volatile int sum = big + 1;
    (void)sum;
  } else if (std::strcmp(kind, "leak") == 0) {
    Leak();
    return 0;  // the leak check runs after main and sets the exit status
  } else {
    return 2;
  }
  std::puts("went on after the fault");
  return 0;
}
