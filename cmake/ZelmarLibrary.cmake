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
