// Solid-colour geometry (lines, rectangles, triangles, polygons, 3D faces and edges): position
// through the camera, colour passed on with its alpha.
#version 450

// Depth pulled towards the viewer, in units of w. Only the 3D edge pipeline sets it: Vulkan's
// depth bias applies to polygons alone, so edges lying on their faces need this to pass the
// LESS depth test against them.
layout(constant_id = 0) const float depth_pull = 0.0;

layout(set = 0, binding = 0) uniform Camera {
  mat4 view;
  mat4 projection;
  mat4 view_projection;
} camera;

layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_color;

layout(location = 0) out vec4 frag_color;

void main() {
  gl_Position = camera.view_projection * vec4(in_position, 1.0);
  gl_Position.z -= depth_pull * gl_Position.w;
  frag_color = in_color;
}
