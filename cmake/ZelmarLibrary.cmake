# zelmar_static_library(name sources...): a static library, or an empty interface
# library while a module has no sources yet, so that the tree always configures.
function(zelmar_static_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  set(ZELMAR_LIB_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# zelmar_engine_library(name DIR folder [DEPENDS libraries...]): the static library of
# one engine folder (its *.cpp, not its tests, not its subfolders). A library may
# depend only on libraries declared before it, so the dependencies cannot form a
# cycle; and every #include "engine/..." in the folder's sources must name the
# folder itself or a folder it depends on (directly or not), else configuring fails
# with the file and the include.
function(zelmar_engine_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${ARG_DIR})
  set(allowed ${folder})
  foreach(dep ${ARG_DEPENDS})
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${name}: ${dep} must be declared before the libraries that use it")
    endif()
    get_target_property(dep_allowed ${dep} ZELMAR_ALLOWED_FOLDERS)
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)

  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h ${ARG_DIR}/*.inc)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(file ${sources} ${headers})
    file(STRINGS ${file} includes REGEX "^#include \"engine/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"(engine(/[^\"]*)?)/[^/\"]*\".*$" "\\1" included "${line}")
      if(NOT included IN_LIST allowed)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown}: ${line}: ${folder} may use only ${allowed}")
      endif()
    endforeach()
  endforeach()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES ZELMAR_ALLOWED_FOLDERS "${allowed}")
endfunction()
