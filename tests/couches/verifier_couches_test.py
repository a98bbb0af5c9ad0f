#!/usr/bin/env python3
"""The layer check itself: it passes on the real tree and fails on an
upward include or a platform library header planted in a copy of it."""

import contextlib
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

RACINE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = RACINE / "scripts" / "verifier-couches"


def verifier(racine: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), str(racine)], capture_output=True, text=True)


class VerifierCouches(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.TemporaryDirectory()
        cls.copie = pathlib.Path(cls.dossier.name)
        shutil.copytree(RACINE / "src", cls.copie / "src")

    @classmethod
    def tearDownClass(cls):
        cls.dossier.cleanup()

    @contextlib.contextmanager
    def planter(self, fichier: str, ligne: str):
        """The line added to a file of the copy, for the block's length."""
        chemin = self.copie / "src" / fichier
        nouveau_dossier = not chemin.parent.exists()
        ancien = chemin.read_bytes() if chemin.exists() else None
        chemin.parent.mkdir(parents=True, exist_ok=True)
        chemin.write_bytes((ancien or b"#pragma once\n") + ligne.encode() + b"\n")
        try:
            yield
        finally:
            if ancien is not None:
                chemin.write_bytes(ancien)
            elif nouveau_dossier:
                shutil.rmtree(chemin.parent)
            else:
                chemin.unlink()

    def test_arbre_reel_accepte(self):
        r = verifier(self.copie)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_inclusions_refusees(self):
        cas = [
            ("captures/stockage.cpp", '#include "application/menu/menu_notification.hpp"', "d'une couche plus haute"),
            ("captures/stockage.cpp", '#include "compagnons/vignettes.hpp"', "d'une couche plus haute"),
            ("contexte/application.hpp", '#include "captures/capture.hpp"', "d'une couche plus haute"),
            ("commun/texte.hpp", '#include "plateforme/menus.hpp"', "d'une couche plus haute"),
            ("application/preparation.cpp", '#include "hote/hote.hpp"', "d'une couche plus haute"),
            ("video/rendu.cpp", '#include "plateforme/x11/x11.hpp"', "implémentation Linux"),
            ("plateforme/menus.hpp", '#include "plateforme/gtk/menus_gtk.hpp"', "implémentation Linux"),
            ("video/rendu.cpp", "#include <X11/Xlib.h>", "bibliothèque de la plateforme"),
            ("captures/stockage.cpp", "#include <sqlite3.h>", "bibliothèque de la plateforme"),
            ("captures/stockage.cpp", "#include <png.h>", "bibliothèque de la plateforme"),
            ("compagnons/pastille.cpp", "#include <gtk/gtk.h>", "bibliothèque de la plateforme"),
            ("application/maj/maj.cpp", "#include <curl/curl.h>", "bibliothèque de la plateforme"),
            ("video/rendu.cpp", "#include <libavcodec/avcodec.h>", "bibliothèque de la plateforme"),
            ("main.cpp", "#include <glib.h>", "bibliothèque de la plateforme"),
            ("hote/hote.cpp", "#include <sqlite3.h>", "bibliothèque de la plateforme"),
            ("hote/hote.cpp", "#include <X11/Xlib.h>", "bibliothèque de la plateforme"),
            ("nouveau/a.cpp", '#include "commun/texte.hpp"', "pas de place dans les couches"),
        ]
        for fichier, ligne, motif in cas:
            with self.subTest(fichier=fichier, ligne=ligne), self.planter(fichier, ligne):
                r = verifier(self.copie)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(motif, r.stderr)
                self.assertIn("Couches : 1 inclusion(s) interdite(s)", r.stderr)
                self.assertIn("src/" + fichier, r.stderr)

    def test_inclusions_permises(self):
        cas = [
            ("application/preparation.cpp", '#include "captures/capture.hpp"'),
            ("compagnons/pastille.cpp", '#include "video/etat_video.hpp"'),
            ("hote/hote.cpp", "#include <gtk/gtk.h>"),
            ("hote/hote.cpp", '#include "plateforme/gtk/gobjet.hpp"'),
            ("plateforme/x11/x11.cpp", "#include <X11/Xlib.h>"),
            ("main.cpp", '#include "hote/hote.hpp"'),
        ]
        for fichier, ligne in cas:
            with self.subTest(fichier=fichier, ligne=ligne), self.planter(fichier, ligne):
                r = verifier(self.copie)
                self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
