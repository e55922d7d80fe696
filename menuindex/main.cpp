/*
 * Runs RunTollan on the arguments and turns a failed output stream into exit code 1.
 */
#include <iostream>
#include <string>
#include <vector>

#include "menuindex/Tollan.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int rc = menuindex::RunTollan(args, std::cout);
  std::cout.flush();
  return std::cout ? rc : 1;
}
