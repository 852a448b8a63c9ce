// The program's entry: start-up, the main-menu loop and the two exits.
#pragma once

namespace ravo {

int ravo_main(int argc, char** argv);

}  // namespace ravo
