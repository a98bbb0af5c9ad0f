#pragma once

#include <memory>

namespace pixomare {

class Application;
class FenetresWeb;

// The test-only control channel; the real one exists only in builds with
// tests, other builds get none.
class CanalControle {
public:
    virtual ~CanalControle() = default;
};

// Listens on "<identifier>.controle" in the session's runtime folder (else
// the data folder) for JSON lines: {"label", "script"} runs the script as
// the body of an async function in that window's page and answers
// {"ok": result}; {"label", "capture": true} answers {"png": base64} of
// what the window shows; {"menu": id} chooses that item of the notification
// area's menu; a failure answers {"erreur": text}.
std::unique_ptr<CanalControle> demarrer_canal_controle(Application& app, FenetresWeb& fenetres);

}  // namespace pixomare
