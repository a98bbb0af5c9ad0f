/*
 * Hands run the arguments and a callback that builds the host from the application.
 */
#include "application/demarrage.hpp"
#include "hote/hote.hpp"

int main(int argc, char** argv) {
    return pixomare::run(argc, argv, [](pixomare::Application& app) { return pixomare::creer_hote(app); });
}
