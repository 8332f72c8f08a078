# Fails when a file under <ROOT>/src includes a folder above its own layer.
#
#     cmake -DROOT=<source tree> -P CheckIncludeLayers.cmake
#
# Layers depend one way: host -> render -> effect -> gpu -> pixel/abi -> platform/log, with model
# below render and ui beside host (model and the editor's interfaces). Inside effect, the shared
# plumbing of common/ includes nothing of the operations. hostkit, tools, tests, bench and fuzz are
# outside the layering and may include anything; nothing under src may include them.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckIncludeLayers.cmake")
endif()

# What each folder under src may include besides itself.
set(allowed_platform "")
set(allowed_log platform)
set(allowed_pixel platform)
set(allowed_abi platform)
set(allowed_model pixel log platform)
set(allowed_gpu pixel abi log platform)
set(allowed_effect gpu model pixel abi log platform)
set(allowed_render effect gpu model pixel abi log platform)
set(allowed_ui model abi pixel log platform)
set(allowed_host render effect gpu ui model pixel abi log platform)
set(allowed_installer log platform)
set(outside hostkit tools tests bench fuzz)

file(GLOB layer_dirs LIST_DIRECTORIES true RELATIVE ${ROOT}/src ${ROOT}/src/*)
set(layers "")
foreach(dir IN LISTS layer_dirs)
    if(IS_DIRECTORY ${ROOT}/src/${dir})
        list(APPEND layers ${dir})
    endif()
endforeach()

set(faults "")
foreach(layer IN LISTS layers)
    if(NOT DEFINED allowed_${layer})
        list(APPEND faults "src/${layer} has no place in the layer table of CheckIncludeLayers.cmake")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${ROOT}/src
        ${ROOT}/src/${layer}/*.h ${ROOT}/src/${layer}/*.hpp ${ROOT}/src/${layer}/*.cpp
        ${ROOT}/src/${layer}/*.c ${ROOT}/src/${layer}/*.cu ${ROOT}/src/${layer}/*.cuh)
    foreach(source IN LISTS sources)
        file(STRINGS ${ROOT}/src/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" path "${line}")
            string(REGEX MATCH "^[^/]*" target "${path}")
            if(target STREQUAL layer)
                # effect/common is shared by every operation and must not lean on any of them.
                if(source MATCHES "^effect/common/" AND NOT path MATCHES "^effect/common/")
                    list(APPEND faults "src/${source} includes ${path} (effect/common includes only effect/common)")
                endif()
            elseif(target IN_LIST outside)
                list(APPEND faults "src/${source} includes ${path} (${target} is outside the library)")
            elseif(target IN_LIST layers AND NOT target IN_LIST allowed_${layer})
                list(JOIN allowed_${layer} ", " may)
                list(APPEND faults "src/${source} includes ${path} (${layer} may include: ${may})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(LENGTH faults count)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes against the layers (${count}):\n  ${text}")
endif()
list(LENGTH layers count)
message(STATUS "Includes follow the layers in ${count} folders under src")
