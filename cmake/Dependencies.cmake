# Every library the engine layer stands on, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenGL REQUIRED)
find_package(Bullet REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

# Recast/Detour ship neither a .pc file nor a CMake config on Debian.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()

find_file(DEJAVU_SANS DejaVuSans.ttf PATHS /usr/share/fonts PATH_SUFFIXES truetype/dejavu REQUIRED)

add_library(arena_deps INTERFACE)
add_library(arena::deps ALIAS arena_deps)
target_include_directories(arena_deps SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS} ${RECAST_INCLUDE_DIR})
target_link_libraries(arena_deps INTERFACE
  ${BULLET_LIBRARIES} ${RECAST_LIBRARIES}
  SDL2::SDL2 OpenGL::GL PkgConfig::IMGUI
  glm::glm nlohmann_json::nlohmann_json spdlog::spdlog CLI11::CLI11 Threads::Threads)
target_compile_definitions(arena_deps INTERFACE
  GL_GLEXT_PROTOTYPES
  ARENA_DEJAVU_SANS="${DEJAVU_SANS}")
