# The layers, from the bottom: text; platform; ui; app and the programs. A source includes
# "folder/file.h", and a folder is reachable only through an include root of its own in the build
# tree that holds that folder alone: a target sees the folders it exposes and those of the targets
# it links, so a lower layer that includes a higher one fails to build.
set(VORBIX_ROOTS ${PROJECT_BINARY_DIR}/roots)
set(VORBIX_WHOLETREE OFF)
foreach(folder IN ITEMS text platform ui app tests)
  if(NOT IS_SYMLINK ${VORBIX_ROOTS}/${folder}/${folder})
    file(MAKE_DIRECTORY ${VORBIX_ROOTS}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${VORBIX_ROOTS}/${folder}/${folder} SYMBOLIC RESULT failure)
    if(failure)
      # Windows makes folder links only in developer mode.
      message(WARNING "No folder link for ${folder}/ (${failure}): every target sees the whole source tree, "
                      "and only the layers test keeps the layers.")
      set(VORBIX_WHOLETREE ON)
      break()
    endif()
  endif()
endforeach()

# vorbix_folders(target PUBLIC|PRIVATE folder...): the folders the target's sources (and, PUBLIC, its
# users) include from.
function(vorbix_folders target scope)
  if(VORBIX_WHOLETREE)
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
    return()
  endif()
  foreach(folder IN LISTS ARGN)
    target_include_directories(${target} ${scope} ${VORBIX_ROOTS}/${folder})
  endforeach()
endfunction()
