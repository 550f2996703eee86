# The farewell box voidglide and crosswarp share, as its own small library.
if(NOT TARGET farewell_box)
    add_library(farewell_box STATIC ${PROJECT_SOURCE_DIR}/voidglide/farewell_box.cpp)
    target_include_directories(farewell_box PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(farewell_box PUBLIC mode13_toolkit)
endif()
