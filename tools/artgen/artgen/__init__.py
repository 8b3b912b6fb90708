"""Generator of the sample game's pictures, atlases, animation clips and sounds."""
