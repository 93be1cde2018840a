// tools/assetgen/main.cpp — assetgen: writes the game's synthesised sounds and sprites.
//
// Zombie Siege downloads no media: every clip and sprite is made here, from code, as a build step
// (the generated_assets target runs `assetgen <build>/generated`).
//
//   assetgen [--verbose] OUTDIR
//
// writes OUTDIR/sounds/<name>.wav (16-bit PCM, mono, 44100 Hz, peaks at −3 dBFS) for every entry
// of SoundCatalog.cpp — gunshots (glock_shot, akm_shot, mp5k_shot, m870_shot), weapon handling
// (dry_fire, mag_out, mag_in, bolt_pull, slide_pull, shell_insert, pump, case_drop), the player's
// body (footstep_1…4, jump, land, hurt), zombies (zombie_attack, zombie_death, zombie_groan),
// impacts (bullet_impact, ricochet, crash) and interface cues (purchase, countdown_beep,
// prepare_cue, fight_cue, ui_click) — and OUTDIR/sprites/<name>.png (RGBA, transparent
// background, anti-aliased) for every entry of SpriteCatalog.cpp: the crosshairs
// (Crosshair_Default, Crosshair_Default_Aim, Crosshair_Circle, Crosshair_Circle_Aim), the touch
// controls (joystick_base, joystick_handle, button), overlays (hurt_overlay, dead_screen, white)
// and minimap_frame.
//
// Models are glTF 2.0 binaries under OUTDIR/models/ (Gltf.h writes them): the humanoids of
// HumanModels.h — zombie_a … zombie_d and the kit's gunner, skinned to one 21-bone skeleton with
// their clips — built from implicit surfaces, decimated with meshoptimizer.
//
// Scene files refer to these by relative path — "sounds/glock_shot.wav",
// "sprites/Crosshair_Default.png" — which the engine looks up first in the data folder and then in
// the generated folder, so a hand-made file in data/ overrides a generated one of the same name.
//
// The output is byte-for-byte the same on every run: the noise comes from a fixed-seed generator
// of our own (seeded per asset name), nothing reads the clock, and files already up to date are
// not rewritten. --verbose prints one line per file. Exit status: 0 on success, 1 (with an error
// line on standard error) when a file cannot be written, 2 for a wrong command line.
#include "tools/assetgen/AssetFiles.h"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    bool verbose = false;
    const char* outDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--verbose" || arg == "-v") {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            fmt::print("usage: assetgen [--verbose] OUTDIR\n");
            return 0;
        } else if (arg.starts_with("-") || outDir) {
            fmt::print(stderr, "assetgen: unexpected argument '{}' (usage: assetgen [--verbose] OUTDIR)\n", arg);
            return 2;
        } else {
            outDir = argv[i];
        }
    }
    if (!outDir) {
        fmt::print(stderr, "assetgen: no output folder given (usage: assetgen [--verbose] OUTDIR)\n");
        return 2;
    }

    const std::string error = writeAssets(outDir, generateAssets(), [&](const GeneratedFile& file, bool written) {
        if (verbose)
            fmt::print("{} {} ({} bytes)\n", written ? "wrote" : "unchanged", file.relativePath, file.bytes.size());
    });
    if (!error.empty()) {
        fmt::print(stderr, "assetgen: {}\n", error);
        return 1;
    }
    return 0;
}
