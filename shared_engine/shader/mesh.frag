// Registered textured meshes: the material texture, faded by the instance's alpha.
#version 450

layout(set = 1, binding = 0) uniform sampler2D material;

layout(location = 0) in vec2 frag_uv;
layout(location = 1) in float frag_alpha;

layout(location = 0) out vec4 out_color;

void main() {
  vec4 texel = texture(material, frag_uv);
  out_color = vec4(texel.rgb, texel.a * frag_alpha);
}
