// Glyph quads and image rectangles: the texel times the vertex colour. Atlases hold white glyphs
// on a transparent ground, so glyphs take the vertex colour; images carry opaque white, so they
// show unchanged.
#version 450

layout(set = 1, binding = 0) uniform sampler2D atlas;

layout(location = 0) in vec2 frag_uv;
layout(location = 1) in vec4 frag_color;

layout(location = 0) out vec4 out_color;

void main() {
  out_color = texture(atlas, frag_uv) * frag_color;
}
