# The browser build's libraries: static WebAssembly builds of Debian's sources made by
# scripts/web-deps, under the same target names as the desktop's packages. Linked by full path:
# emscripten turns some -l names (SDL2_mixer) into its own downloadable ports.
option(DELVORA_WEB_PTHREADS "Raster workers in web workers (the page must be cross-origin isolated)" ON)
set(DELVORA_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web/deps" CACHE PATH "Libraries built by scripts/web-deps")
if(NOT EXISTS "${DELVORA_WEB_DEPS}/done")
  message(FATAL_ERROR "no browser libraries in ${DELVORA_WEB_DEPS}: run scripts/web")
endif()
set(deps "${DELVORA_WEB_DEPS}")

function(delvora_web_lib target)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${W_LIBS})
    list(APPEND libs "${deps}/lib/${l}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${deps}/include;${W_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

delvora_web_lib(PkgConfig::SDL2 LIBS libSDL2.a INCLUDES "${deps}/include/SDL2")
delvora_web_lib(PkgConfig::SDL2_IMAGE LIBS libSDL2_image.a INCLUDES "${deps}/include/SDL2")
delvora_web_lib(PkgConfig::SDL2_TTF LIBS libSDL2_ttf.a libfreetype.a INCLUDES "${deps}/include/SDL2")
delvora_web_lib(PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a INCLUDES "${deps}/include/SDL2")
# The browser has no fontconfig: fonts are files packed with the site.
delvora_web_lib(PkgConfig::FONTCONFIG)
delvora_web_lib(OpenSSL::Crypto LIBS libcrypto.a)
delvora_web_lib(pugixml::pugixml LIBS libpugixml.a)
delvora_web_lib(SQLite::SQLite3 LIBS libsqlite3.a)
delvora_web_lib(nlohmann_json::nlohmann_json)
delvora_web_lib(spdlog::spdlog DEFINES "SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
delvora_web_lib(CLI11::CLI11)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
if(DELVORA_WEB_PTHREADS)
  set_target_properties(Threads::Threads PROPERTIES INTERFACE_COMPILE_OPTIONS "-pthread" INTERFACE_LINK_OPTIONS "-pthread")
endif()
# libc++ 13 has the coroutine types only under std::experimental, which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)
