// Solid-colour geometry: the interpolated vertex colour, alpha included (blending makes it
// translucent).
#version 450

layout(location = 0) in vec4 frag_color;
layout(location = 0) out vec4 out_color;

void main() {
  out_color = frag_color;
}
