#include "application/demarrage.hpp"

int main(int argc, char** argv) { pixomare::run(argc, argv); }
