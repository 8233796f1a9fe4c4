# The source folders as layers, lowest first: each may include its own
# headers and those of the layers below it, never one above. A layer's
# targets get an include root of their own in the build folder, holding
# links to just those folders, so that "workers/X.h" included from support/
# is not found at all rather than quietly compiled in.
set(ORVANE_LAYERS ui support workers app)

foreach(layer ${ORVANE_LAYERS})
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(below ${ORVANE_LAYERS})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${below} ${root}/${below} SYMBOLIC)
    if(below STREQUAL layer)
      break()
    endif()
  endforeach()
endforeach()

# orvane_layer(target layer): the target is part of that layer and sees
# only what it may.
function(orvane_layer target layer)
  if(NOT layer IN_LIST ORVANE_LAYERS)
    message(FATAL_ERROR "orvane_layer: ${layer} is not one of ${ORVANE_LAYERS}")
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/layers/${layer})
endfunction()
