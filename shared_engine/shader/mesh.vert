// Registered textured meshes, drawn instanced: each instance is placed by its model transform
// and faded by its alpha, both picked by the instance index (first instance included).
#version 450

layout(set = 0, binding = 0) uniform Camera {
  mat4 view;
  mat4 projection;
  mat4 view_projection;
} camera;

layout(std430, set = 0, binding = 1) readonly buffer ModelTransforms {
  mat4 model[];
} transforms;

layout(std430, set = 0, binding = 2) readonly buffer ObjectAlphas {
  float alpha[];
} alphas;

layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_uv;

layout(location = 0) out vec2 frag_uv;
layout(location = 1) out float frag_alpha;

void main() {
  gl_Position = camera.view_projection * transforms.model[gl_InstanceIndex] * vec4(in_position, 1.0);
  frag_uv = in_uv;
  frag_alpha = alphas.alpha[gl_InstanceIndex];
}
