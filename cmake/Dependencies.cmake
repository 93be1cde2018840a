# Third-party libraries, all from Debian 12 packages (tools/debian-packages.txt installs them).
# zs::deps_public is what every user of the engine's headers needs. The others are linked by the
# platform/ folder that wraps them (platform/CMakeLists.txt), privately: Bullet, Recast, SDL, GL,
# ImGui and OpenAL headers stay inside their folder and never reach game/ or kit/.
#
# Every target name below is stable: platform/ folders link or include through them, so a change
# of how a package is found stays in this file.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(benchmark REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# SDL2::SDL2 — window, input devices, GL context.
find_package(SDL2 CONFIG REQUIRED)

# OpenGL::GL (GLVND) and GLEW::GLEW. GLEW is GLX-only: under SDL's offscreen EGL driver glewInit
# reports GLEW_ERROR_NO_GLX_DISPLAY after it has loaded the core functions; callers treat that
# as success.
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)

# OpenAL::OpenAL (the imported target comes with CMake 3.25's FindOpenAL). Headers are <al.h>/<alc.h>.
find_package(OpenAL REQUIRED)

# glm::glm from the package's own config.
find_package(glm CONFIG REQUIRED)

# zs::bullet — Debian's Bullet config has relative paths and no targets, so the libraries are
# found one by one. These are the float builds (the -float64 variants sit next to them); defining
# BT_USE_DOUBLE_PRECISION here would silently break the ABI, so never do.
find_path(ZS_BULLET_INCLUDE_DIR bullet/btBulletCollisionCommon.h REQUIRED)
find_library(ZS_BULLET_DYNAMICS_LIBRARY BulletDynamics REQUIRED)
find_library(ZS_BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
find_library(ZS_BULLET_LINEARMATH_LIBRARY LinearMath REQUIRED)
add_library(zs::bullet INTERFACE IMPORTED)
# Bullet's headers are included as <btBulletDynamicsCommon.h>; imported include dirs are SYSTEM,
# so its warnings do not trip -Werror.
target_include_directories(zs::bullet INTERFACE ${ZS_BULLET_INCLUDE_DIR}/bullet)
target_link_libraries(zs::bullet INTERFACE
  ${ZS_BULLET_DYNAMICS_LIBRARY} ${ZS_BULLET_COLLISION_LIBRARY} ${ZS_BULLET_LINEARMATH_LIBRARY})

# zs::recast — no config and no pkg-config file. Headers are <Recast.h>, <DetourNavMesh.h>,
# <DetourCrowd.h>. The library is built with 32-bit polygon references and a non-virtual query
# filter: never define DT_POLYREF64 or DT_VIRTUAL_QUERYFILTER.
find_path(ZS_RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(ZS_RECAST_LIBRARY Recast REQUIRED)
find_library(ZS_DETOUR_LIBRARY Detour REQUIRED)
find_library(ZS_DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(zs::recast INTERFACE IMPORTED)
target_include_directories(zs::recast INTERFACE ${ZS_RECAST_INCLUDE_DIR})
target_link_libraries(zs::recast INTERFACE
  ${ZS_DETOUR_CROWD_LIBRARY} ${ZS_DETOUR_LIBRARY} ${ZS_RECAST_LIBRARY})

# TBB::tbb — oneTBB, for work spread over cores (navigation mesh tiles).
find_package(TBB CONFIG REQUIRED)

# zs::stb — the implementations are compiled into libstb: define no STB_*_IMPLEMENTATION.
pkg_check_modules(ZS_STB REQUIRED IMPORTED_TARGET stb)
add_library(zs::stb INTERFACE IMPORTED)
target_link_libraries(zs::stb INTERFACE PkgConfig::ZS_STB)

# zs::imgui — Dear ImGui 1.86, a static library with the SDL2 and OpenGL 3 backends compiled in
# (<backends/imgui_impl_sdl.h>, <backends/imgui_impl_opengl3.h>). The backends need SDL2, GL and
# dlopen, which the package's pkg-config file does not list; linking them here keeps them after
# libimgui.a on the link line.
pkg_check_modules(ZS_IMGUI REQUIRED IMPORTED_TARGET imgui)
add_library(zs::imgui INTERFACE IMPORTED)
target_link_libraries(zs::imgui INTERFACE PkgConfig::ZS_IMGUI SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})

# assimp::assimp — the model importer (glTF 2.0 and the rest), from the package's own config (which
# pulls in draco for compressed meshes). Its headers sit in /usr/include, on every compiler's path:
# what keeps them out of the game is that only platform/render's sources include them (a layering
# probe in tests/ checks that no engine header does).
find_package(assimp CONFIG REQUIRED)

# meshoptimizer::meshoptimizer — mesh simplification for levels of detail (Debian ships its CMake
# config; the header is <meshoptimizer.h>).
find_package(meshoptimizer CONFIG REQUIRED)

add_library(zs_deps_public INTERFACE)
add_library(zs::deps_public ALIAS zs_deps_public)
target_link_libraries(zs_deps_public INTERFACE nlohmann_json::nlohmann_json fmt::fmt)
