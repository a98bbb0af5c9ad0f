/*
 * Builds without tests start no control channel and answer null.
 */
#include "hote/controle.hpp"

namespace pixomare {

std::unique_ptr<CanalControle> demarrer_canal_controle(Application&, FenetresWeb&) { return nullptr; }

}  // namespace pixomare
