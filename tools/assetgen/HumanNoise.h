// tools/assetgen/HumanNoise.h — deterministic lattice noise for the generated humans' shapes and
// textures (hash-based value noise: the same numbers on every machine and library).
#pragma once
#include <glm/glm.hpp>

#include <cstdint>

namespace human {

/// Value noise in [-1, 1] over 3D space, one lattice cell per unit.
float noise3(const glm::vec3& p, std::uint32_t seed);
/// Fractal sum of noise3 over `octaves`, each at twice the frequency and half the amplitude; the
/// result stays within [-1, 1].
float fbm3(const glm::vec3& p, int octaves, std::uint32_t seed);
/// 2D value noise in [-1, 1] that repeats every `period` units in x and y (tileable textures).
float tileNoise(float x, float y, int period, std::uint32_t seed);
/// Fractal tileable noise: octave o repeats every period << o.
float tileFbm(float x, float y, int period, int octaves, std::uint32_t seed);

}  // namespace human
